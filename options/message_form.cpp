/*
 * Builds the dialog's controls and keeps OK in step with the type field. The constructor creates
 * the controls, hooks the field's change event to ExceptionTypeChange, and ends with FormCreate.
 */
#include "options/message_form.h"

namespace options {

using forms::TBounds;
using forms::TControl;

TMessageForm::TMessageForm() : TForm("MessageForm", TBounds{0, 0, 369, 188}) {
  SetCaption("Exception Type and Message");
  // Created in tab order: the type field first, then the message.
  Label1 = Make<forms::TLabel>(*this, "Label1", TBounds{8, 8, 73, 13});
  ExceptionType = Make<forms::TEdit>(*this, "ExceptionType", TBounds{8, 24, 353, 21});
  Label2 = Make<forms::TLabel>(*this, "Label2", TBounds{8, 56, 43, 13});
  ExceptionMessage = Make<forms::TMemo>(*this, "ExceptionMessage", TBounds{8, 72, 353, 71});
  OK = Make<forms::TButton>(*this, "OK", TBounds{204, 155, 75, 25}, forms::TBitBtnKind::OK);
  Cancel = Make<forms::TButton>(*this, "Cancel", TBounds{286, 155, 75, 25}, forms::TBitBtnKind::Cancel);
  // Matches the still empty type field, as no change event has run yet to set it.
  OK->SetEnabled(false);
  ExceptionType->OnChange = [this](TControl* sender) { ExceptionTypeChange(sender); };
  // Has to follow the creation of the controls, since it goes through their pointers.
  FormCreate(this);
}

TMessageForm::~TMessageForm() = default;

// The text is not trimmed, so spaces alone enable OK.
void TMessageForm::ExceptionTypeChange(TControl*) { OK->SetEnabled(!ExceptionType->Text().empty()); }

void TMessageForm::FormCreate(TControl*) {
  Label1->SetCaption("Exception type");
  Label2->SetCaption("Message");
  OK->SetCaption("&OK");
  Cancel->SetCaption("&Cancel");
}

}  // namespace options
