// The dialog window of a form: fixed size, no minimise or maximise, its keys (Enter, Esc) and
// its close box going to the form, and done() once the form has a modal result.
#pragma once

#include <QDialog>

#include "forms/control.h"

namespace forms::qt {

class FormDialog : public QDialog {
 public:
  explicit FormDialog(TForm& form);
  // Ends the modal loop when the form has a result.
  void ShowResult();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The close box (and anything else that rejects the dialog) closes the form with Cancel.
  void reject() override;

 private:
  TForm& form_;
};

}  // namespace forms::qt
