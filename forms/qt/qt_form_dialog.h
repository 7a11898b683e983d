// The dialog window of a form: fixed size, no minimise or maximise, its keys (Enter, Esc, the
// page keys from any of its widgets), where its keyboard focus goes and its close box going to
// the form, and done() once the form has a modal result.
#pragma once

#include <QDialog>

#include "forms/control.h"

namespace forms::qt {

class FormDialog : public QDialog {
 public:
  explicit FormDialog(TForm& form);
  ~FormDialog() override;
  // Ends the modal loop when the form has a result.
  void ShowResult();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The page keys (forms/page_keys.h) pressed in any widget of this window, before the focused
  // widget sees them: a tab widget would take Ctrl+Tab only while it holds the focus. And each
  // widget of this window that takes the focus, reported as its control (TForm::UserFocus).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The close box (and anything else that rejects the dialog) closes the form with Cancel.
  void reject() override;

 private:
  TForm& form_;
};

}  // namespace forms::qt
