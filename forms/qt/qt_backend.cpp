/*
 * Shows forms, message boxes and file dialogs with Qt widgets. Calls that may come first go
 * through EnsureApplication, which makes a QApplication if the process has none and throws if no
 * window could be shown. RunModal relies on the form's widget having been made already, and takes
 * its answer from the form and not from Qt.
 */
#include "forms/qt/qt_backend.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "forms/controls.h"
#include "forms/qt/qt_form_dialog.h"
#include "forms/qt/qt_peer.h"

namespace forms::qt {

// Turns description|patterns pairs into Qt's form: "Projects|*.dpr;*.dpk|All|*" splits into four
// parts, is read two at a time and becomes "Projects (*.dpr *.dpk);;All (*)".
QString QtNameFilter(std::string_view filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  // A last description without patterns is left out, as i + 1 would pass the end.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // A description that already ends in its patterns is shown as it is.
    filters << (parts[i].endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))
                    ? parts[i]
                    : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

class QtBackend : public Backend {
 public:
  explicit QtBackend(QtBackendOptions options) : options_(std::move(options)) {}
  // ownApp_ stays null when the process had its own QApplication, and deleting null does nothing.
  ~QtBackend() override { delete ownApp_; }

  std::unique_ptr<Peer> CreatePeer(TControl& control, Peer* parent) override {
    EnsureApplication();
    // The cast is unchecked, so parent must be null or a peer that this backend made.
    return MakeQtPeer(control, static_cast<QtPeer*>(parent));
  }

  TModalResult RunModal(TForm& form) override {
    auto* dialog = static_cast<FormDialog*>(WidgetOf(form));
    // A form without a widget cannot be shown and counts as cancelled.
    if (!dialog) return TModalResult::Cancel;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // Centres the dialog by its size: a 300 by 200 one starts 150 left of and 100 above the
      // middle of the available area.
      dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->exec();
    return form.ModalResult();
  }

  platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                         platform::MessageIcon icon, platform::MessageButtons buttons,
                                         DefaultButton defaultButton) override {
    EnsureApplication();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text));
    box.setIcon(QtIcon(icon));
    if (buttons == platform::MessageButtons::YesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Any default other than First puts it on No, and Esc answers No as well.
      box.setDefaultButton(defaultButton == DefaultButton::First ? QMessageBox::Yes : QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? platform::MessageAnswer::Yes : platform::MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return platform::MessageAnswer::Ok;
  }

  bool ExecuteOpenDialog(TOpenDialog& dialog) override {
    std::optional<std::string> chosen;
    // A supplied chooser replaces the toolkit's dialog entirely, so this path needs no
    // QApplication.
    if (options_.chooseFile) {
      chosen = options_.chooseFile(dialog);
    } else {
      EnsureApplication();
      QFileDialog files(QApplication::activeWindow(), ToQt(dialog.Title));
      files.setFileMode(QFileDialog::ExistingFile);
      files.setNameFilter(QtNameFilter(dialog.Filter));
      files.setDefaultSuffix(ToQt(dialog.DefaultExt));
      if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty())
        chosen = FromQt(files.selectedFiles().front());
    }
    // On cancel the dialog's FileName keeps its earlier value.
    if (!chosen) return false;
    dialog.FileName = *chosen;
    return true;
  }

  void ShowException(std::string_view message) override {
    ShowMessageBox(message, "Error", platform::MessageIcon::Error, platform::MessageButtons::Ok,
                   DefaultButton::First);
  }

 private:
  static QMessageBox::Icon QtIcon(platform::MessageIcon icon) {
    switch (icon) {
      case platform::MessageIcon::Warning: return QMessageBox::Warning;
      case platform::MessageIcon::Question: return QMessageBox::Question;
      case platform::MessageIcon::Error: return QMessageBox::Critical;
      case platform::MessageIcon::Information: return QMessageBox::Information;
      case platform::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
  }

  void EnsureApplication() {
    if (QApplication::instance()) return;
    // Asked before the QApplication is constructed, because Qt ends the process when it finds no
    // usable platform, and that could not be caught.
    if (std::optional<std::string> why = WhyNoDisplay()) throw NoDisplayError(*why);
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "quillhook";
    static char* argv[] = {name, nullptr};
    ownApp_ = new QApplication(argc, argv);
  }

  QtBackendOptions options_;
  QApplication* ownApp_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> MakeQtBackend(QtBackendOptions options) {
  return std::make_unique<QtBackend>(std::move(options));
}

}  // namespace forms::qt
