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

}  // namespace
}  // namespace quillhook
