#include "tools/quillhook/json_text.h"

#include <gtest/gtest.h>

namespace quillhook {
namespace {

TEST(JsonQuote, EscapesWhatJsonCannotHoldAsIs) {
  EXPECT_EQ(JsonQuote("Unit1.pas"), "\"Unit1.pas\"");
  EXPECT_EQ(JsonQuote("C:\\Src\\\"x\".pas"), "\"C:\\\\Src\\\\\\\"x\\\".pas\"");
  EXPECT_EQ(JsonQuote(std::string("a\r\n\t\x01\x1f", 6)), "\"a\\r\\n\\t\\u0001\\u001f\"");
  EXPECT_EQ(JsonQuote(std::string("\0", 1)), "\"\\u0000\"");
  // ANSI code page bytes, not UTF-8: each becomes the character of the same value.
  EXPECT_EQ(JsonQuote("Gr\xfc\xdf" "e\x7f"), "\"Gr\\u00fc\\u00dfe\\u007f\"");
}

TEST(EscapeControls, LeavesPrintableBytesAndEscapesControlBytes) {
  EXPECT_EQ(EscapeControls("C:\\Src\\Unit1.pas"), "C:\\Src\\Unit1.pas");
  EXPECT_EQ(EscapeControls("\x1b[2JEvil.pas"), "\\x1B[2JEvil.pas");
  EXPECT_EQ(EscapeControls(std::string("a\r\n\0\x7f\x9b\xfc", 7)), "a\\x0D\\x0A\\x00\\x7F\\x9B\xfc");
}

}  // namespace
}  // namespace quillhook
