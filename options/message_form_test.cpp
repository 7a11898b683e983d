/*
 * Drives the dialog through a headless backend, as a user would by typing and pressing keys, and
 * checks the OK button's state, the modal result and the message text.
 */
#include "options/message_form.h"

#include <gtest/gtest.h>

#include "forms/headless.h"

namespace options {
namespace {

using forms::TModalResult;

class MessageFormTest : public ::testing::Test {
 protected:
  // Declaration order matters: the backend is installed before the form is built, and the form is
  // destroyed before either of them.
  forms::HeadlessBackend backend;
  forms::ScopedBackend installed{backend};
  TMessageForm form;
};

TEST_F(MessageFormTest, OkIsEnabledExactlyWhileTheTypeIsNotEmpty) {
  EXPECT_EQ(form.Caption(), "Exception Type and Message");
  EXPECT_FALSE(form.OK->Enabled());
  // The steps share one form, so each empty text follows a filled one and shows OK being disabled
  // again.
  struct Step {
    std::string text;
    bool enabled;
  } steps[] = {{"E", true}, {"", false}, {"   ", true}, {"EAbort", true}, {"", false}};
  for (const Step& step : steps) {
    form.ExceptionType->UserEdited(step.text);
    EXPECT_EQ(form.OK->Enabled(), step.enabled) << '"' << step.text << '"';
  }
  form.ExceptionType->SetText("EFill");  // a caller's fill enables it too
  EXPECT_TRUE(form.OK->Enabled());
}

TEST_F(MessageFormTest, EnterDoesNothingUntilATypeIsTypedThenReturnsOkWithTheLinesJoinedByCrLf) {
  // Queued before ShowModal, so the steps run while the form is modal. The first Enter meets a
  // disabled OK and leaves the result at None.
  backend.QueueModal([this](forms::TForm& f) {
    f.UserEnter();
    EXPECT_EQ(f.ModalResult(), TModalResult::None);
    form.ExceptionType->UserEdited("EConvertError");
    form.ExceptionMessage->UserEdited("first\nsecond");
    f.UserEnter();
  });
  EXPECT_EQ(form.ShowModal(), TModalResult::OK);
  EXPECT_EQ(form.ExceptionMessage->Text(), "first\r\nsecond");
}

TEST_F(MessageFormTest, EscAndClosingTheWindowReturnCancel) {
  backend.QueueModal([](forms::TForm& f) { f.UserEscape(); });
  EXPECT_EQ(form.ShowModal(), TModalResult::Cancel);
  // Queued only after the first ShowModal has returned, so each way of leaving gets its own modal
  // run.
  backend.QueueModal([](forms::TForm& f) { f.UserClose(); });
  EXPECT_EQ(form.ShowModal(), TModalResult::Cancel);
}

}  // namespace
}  // namespace options
