// qh-dialog-screenshots: draws the options dialog's four pages and the exception entry dialog
// with the real Qt widgets (offscreen unless a display is chosen) and saves them as PNG files
// into the folder given, for the documentation. The dialogs hold a small example option set.
//
// Usage: qh-dialog-screenshots OUTPUT_DIR    Exit status: 0 written, 1 a file not written, 2 usage.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/qt/qt_backend.h"
#include "forms/qt/qt_peer.h"
#include "options/message_form.h"
#include "options/options_form.h"
#include "options/qh_messages.h"

namespace {

bool Save(QWidget* widget, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (widget->grab().save(path, "PNG")) {
    std::printf("wrote %s\n", path.toLocal8Bit().constData());
    return true;
  }
  std::fprintf(stderr, "qh-dialog-screenshots: %s: could not write the picture\n", path.toLocal8Bit().constData());
  return false;
}

// Some entries, so that the pages show what they are for.
void ExampleOptions() {
  using namespace options;
  const char* pairs[][2] = {{"EAbort", ""},
                            {"EConvertError", "Is not a valid integer value"},
                            {"EDBEditError", "Invalid input value.\r\nUse escape key to abandon changes"}};
  for (const auto& pair : pairs) {
    RealTypeString->Add(pair[0]);
    RealMessageString->Add(pair[1]);
  }
  RealDLLString->Add("Reports.dpr");
  RealDLLString->Add("C:\\Work\\Shared\\Pricing.dpr");
  EMailAddress = "support@example.org";
  EMailObject = "Error report";
  EMailMessage->Add("An error occurred in the program.");
  EMailMessage->Add("The log file is attached.");
  LErrorsNumber = 100;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qh-dialog-screenshots OUTPUT_DIR\n");
    return 2;
  }
  if (!forms::qt::DisplayAvailable()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists() && !QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "qh-dialog-screenshots: %s: cannot make the folder\n", argv[1]);
    return 1;
  }

  options::QhMessagesStartup();
  options::QhOptionStartup();
  ExampleOptions();
  std::unique_ptr<forms::Backend> backend = forms::qt::MakeQtBackend();
  forms::ScopedBackend installed(*backend);

  bool ok = true;
  {
    options::TOptionsForm dialog(nullptr, nullptr);
    const char* pages[] = {"options-exceptions.png", "options-dll.png", "options-email.png", "options-logfile.png"};
    QTimer::singleShot(0, [&] {
      dialog.Exceptions->SetRow(2);
      for (int page = 0; page < 4; ++page) {
        dialog.Big->SetActivePageIndex(page);
        QApplication::processEvents();
        ok = Save(forms::qt::WidgetOf(dialog), dir, pages[page]) && ok;
      }
      dialog.SetModalResult(forms::TModalResult::Cancel);
    });
    dialog.ShowModal();
  }
  {
    options::TMessageForm entry;
    entry.ExceptionType->SetText("EDBEditError");
    entry.ExceptionMessage->SetText("Invalid input value.\r\nUse escape key to abandon changes");
    QTimer::singleShot(0, [&] {
      QApplication::processEvents();
      ok = Save(forms::qt::WidgetOf(entry), dir, "entry-dialog.png") && ok;
      entry.SetModalResult(forms::TModalResult::Cancel);
    });
    entry.ShowModal();
  }
  options::QhOptionShutdown();
  options::QhMessagesShutdown();
  return ok ? 0 : 1;
}
