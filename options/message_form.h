// TMessageForm of unit QhMessages: the exception entry dialog, in which the user enters or
// edits one exception type to ignore and its message. The options dialog creates it for each
// add or edit, fills it when editing, shows it modally, reads it after OK and destroys it.
#pragma once

#include "forms/controls.h"
#include "options/package_api.h"

namespace options {

class QH_PACKAGE_API TMessageForm : public forms::TForm {
 public:
  // Builds the controls from the dialog's layout (created without an owner) and runs
  // FormCreate. OK starts disabled.
  TMessageForm();
  ~TMessageForm() override;

  forms::TEdit* ExceptionType;
  forms::TLabel* Label1;
  forms::TMemo* ExceptionMessage;  // its text holds the lines separated by CR LF
  forms::TLabel* Label2;
  forms::TButton* OK;
  forms::TButton* Cancel;

  // Every change of the type text: OK is enabled exactly when the text is not empty.
  void ExceptionTypeChange(forms::TControl* Sender);
  // Sets the captions of the labels and buttons.
  void FormCreate(forms::TControl* Sender);
};

}  // namespace options
