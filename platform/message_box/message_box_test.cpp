/*
 * Checks how the process-wide box pointer is swapped and restored, what the standard-error and
 * recording boxes answer, and how icons, buttons and results map to MessageBoxA numbers. The first
 * test changes the shared pointer and leaves it null at its end, so later callers get the default
 * again. The other tests call their objects directly and do not depend on what is installed.
 */
#include "platform/message_box/message_box.h"

#include <gtest/gtest.h>

#include "platform/message_box/win32_message_flags.h"

namespace platform {
namespace {

TEST(MessageBoxesTest, ScopedBoxesNestAndRestoreTheDefault) {
  MessageBoxes& standard = CurrentMessageBoxes();
  EXPECT_NE(dynamic_cast<StderrMessageBoxes*>(&standard), nullptr);
  RecordingMessageBoxes outer;
  {
    ScopedMessageBoxes installOuter(outer);
    EXPECT_EQ(&CurrentMessageBoxes(), &outer);
    RecordingMessageBoxes inner;
    {
      // This guard's block ends before `inner` does, so the installed pointer does not outlive the
      // recorder it refers to.
      ScopedMessageBoxes installInner(inner);
      EXPECT_EQ(&CurrentMessageBoxes(), &inner);
    }
    EXPECT_EQ(&CurrentMessageBoxes(), &outer);
  }
  // The outer guard saved a null pointer, not the default's address; CurrentMessageBoxes turns
  // null into the default.
  EXPECT_EQ(&CurrentMessageBoxes(), &standard);

  SetMessageBoxes(&outer);
  EXPECT_EQ(&CurrentMessageBoxes(), &outer);
  SetMessageBoxes(nullptr);
  EXPECT_EQ(&CurrentMessageBoxes(), &standard);
}

TEST(MessageBoxesTest, StderrShowsCaptionAndTextWithLineBreaksAndAnswersNoToQuestions) {
  StderrMessageBoxes boxes;
  testing::internal::CaptureStderr();
  EXPECT_EQ(boxes.Show("Map file missing:\r\nC:\\Work\\Demo.map\rend", "Warning.",
                       MessageIcon::Warning, MessageButtons::Ok),
            MessageAnswer::Ok);
  EXPECT_EQ(boxes.Show("Delete?", "Are you sure ?", MessageIcon::Question, MessageButtons::YesNo),
            MessageAnswer::No);
  // CR LF collapses to one line feed and the lone CR before "end" becomes another, so the first
  // box takes three lines.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning.: Map file missing:\nC:\\Work\\Demo.map\nend\n"
            "Are you sure ?: Delete?\n");
}

TEST(MessageBoxesTest, RecordingKeepsEveryBoxAndAnswersQuestionsAsTold) {
  RecordingMessageBoxes boxes(MessageAnswer::Yes);
  EXPECT_EQ(boxes.Show("a", "Warning.", MessageIcon::Warning, MessageButtons::Ok),
            MessageAnswer::Ok);
  EXPECT_EQ(boxes.Show("b", "Are you sure ?", MessageIcon::Question, MessageButtons::YesNo),
            MessageAnswer::Yes);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "a");
  EXPECT_EQ(boxes.shown()[0].caption, "Warning.");
  EXPECT_EQ(boxes.shown()[0].icon, MessageIcon::Warning);
  EXPECT_EQ(boxes.shown()[1].buttons, MessageButtons::YesNo);
}

TEST(MessageBoxesTest, Win32FlagsAndAnswers) {
  struct Case {
    MessageIcon icon;
    MessageButtons buttons;
    unsigned flags;
  };
  // Icon and button bits are combined: a question with Yes and No gives 0x20 | 0x04 = 0x24.
  const Case cases[] = {
      {MessageIcon::Warning, MessageButtons::Ok, 0x30},  // MB_ICONEXCLAMATION | MB_OK
      {MessageIcon::Question, MessageButtons::YesNo, 0x24},
      {MessageIcon::Error, MessageButtons::Ok, 0x10},
      {MessageIcon::Information, MessageButtons::Ok, 0x40},
      {MessageIcon::None, MessageButtons::YesNo, 0x04},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Win32MessageBoxFlags(c.icon, c.buttons), c.flags) << static_cast<int>(c.icon);

  EXPECT_EQ(Win32MessageBoxAnswer(6, MessageButtons::YesNo), MessageAnswer::Yes);
  EXPECT_EQ(Win32MessageBoxAnswer(7, MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(Win32MessageBoxAnswer(0, MessageButtons::YesNo), MessageAnswer::No);  // box failed
  // An OK-only box ignores the result number; only questions look at it.
  EXPECT_EQ(Win32MessageBoxAnswer(1, MessageButtons::Ok), MessageAnswer::Ok);
}

}  // namespace
}  // namespace platform
