/*
 * Turns what happens to a form's window (keys, focus moves, the close box) into calls on the TForm
 * and leaves the closing to the form's result. A filter on the application catches the page keys
 * and focus changes of this window's widgets, while Enter and Esc come through keyPressEvent. None
 * of these paths calls done(): ShowResult does, once ModalResult is set. The form is held by
 * reference and must outlive its dialog.
 */
#include "forms/qt/qt_form_dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>

#include "forms/qt/qt_peer.h"

namespace forms::qt {

QFont DialogFont(const TFont& font) {
  // Faces of the same design first, then any sans; each at the form's pixel height.
  const QString wanted[] = {ToQt(font.Name), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                            QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  const QStringList installed = QFontDatabase::families();
  QFont chosen;
  // Steers Qt's own font matching when none of the wanted families is installed and no family gets
  // set.
  chosen.setStyleHint(QFont::SansSerif);
  for (const QString& family : wanted) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      chosen.setFamily(family);
      break;
    }
  }
  chosen.setPixelSize(font.PixelHeight);
  return chosen;
}

FormDialog::FormDialog(TForm& form) : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                           Qt::WindowCloseButtonHint),
                                      form_(form) {
  setFont(DialogFont(form.Font()));
  // The size is set here because QtPeer::StateChanged leaves a form's geometry alone.
  setFixedSize(form.Bounds().Width, form.Bounds().Height);
  setModal(true);
  qApp->installEventFilter(this);
}

FormDialog::~FormDialog() { qApp->removeEventFilter(this); }

namespace {

// The key of a Qt key event as the control layer names it.
KeyStroke StrokeOf(const QKeyEvent& event) {
  KeyStroke stroke;
  stroke.ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  stroke.shift = event.modifiers().testFlag(Qt::ShiftModifier);
  switch (event.key()) {
    case Qt::Key_Tab: stroke.key = KeyName::Tab; break;
    case Qt::Key_Backtab:  // Shift+Tab arrives as Backtab
      stroke.key = KeyName::Tab;
      stroke.shift = true;
      break;
    case Qt::Key_PageDown: stroke.key = KeyName::PageDown; break;
    case Qt::Key_PageUp: stroke.key = KeyName::PageUp; break;
    default: stroke.key = KeyName::Other;
  }
  return stroke;
}

}  // namespace

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application, so it also sees other windows' events and objects that are
  // no widgets; the type check must come before the cast.
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn) || !watched->isWidgetType() ||
      static_cast<QWidget*>(watched)->window() != this)
    return false;
  if (event->type() == QEvent::FocusIn) {
    TControl* control = ControlOf(static_cast<QWidget*>(watched));
    form_.UserFocus(control == &form_ ? nullptr : control);
    return false;
  }
  // The key is swallowed only if it is a page step and the form took it; otherwise the focused
  // widget still gets it.
  const auto step = PageStepOfKey(StrokeOf(*static_cast<QKeyEvent*>(event)));
  return step && form_.UserPageKey(*step);
}

void FormDialog::ShowResult() {
  // done() hides the dialog, so a later state change with the same result does not end it twice.
  if (form_.ModalResult() != TModalResult::None && isVisible())
    done(form_.ModalResult() == TModalResult::OK ? QDialog::Accepted : QDialog::Rejected);
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Which button Enter presses is the form's rule (TForm::UserEnter); a memo keeps its
      // Enter for a new line and never lets it come here.
      form_.UserEnter();
      return;
    case Qt::Key_Escape:
      form_.UserEscape();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// QDialog's own reject() would hide the window without asking the form.
void FormDialog::reject() { form_.UserClose(); }

}  // namespace forms::qt
