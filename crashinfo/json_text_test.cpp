/*
 * Checks the JSON and terminal forms of the same input bytes side by side, so that a change to the
 * shared decoding shows up in both. The table covers valid UTF-8, Windows-1252 and input that only
 * resembles UTF-8.
 */
#include "crashinfo/json_text.h"

#include <gtest/gtest.h>

namespace crashinfo {
namespace {

TEST(JsonQuote, EscapesWhatJsonCannotHoldAsIs) {
  EXPECT_EQ(JsonQuote("Unit1.pas"), "\"Unit1.pas\"");
  EXPECT_EQ(JsonQuote("C:\\Src\\\"x\".pas"), "\"C:\\\\Src\\\\\\\"x\\\".pas\"");
  // The explicit lengths here and below make the string hold exactly these bytes; built from a
  // plain pointer, "\0" would be empty.
  EXPECT_EQ(JsonQuote(std::string("a\r\n\t\x01\x1f", 6)), "\"a\\r\\n\\t\\u0001\\u001f\"");
  EXPECT_EQ(JsonQuote(std::string("\0", 1)), "\"\\u0000\"");
}

// One rule for people and for JSON: valid UTF-8 is shown as it is, anything else is taken as
// Windows-1252 and shown in UTF-8; only control characters are escaped.
TEST(TextRule, Utf8AsItIsOtherwiseWindows1252AndOnlyControlsEscaped) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // EscapeControls
    std::string json;  // JsonQuote
  };
  // Some literals are split because a \x escape takes in every hex digit after it: "\xA9001" would
  // be one escape. In the cut sequence, E2 announces three bytes but two remain, so both are read
  // as Windows-1252, giving U+00E2 and U+201A.
  const Case cases[] = {
      {"ASCII", "C:\\Src\\Unit1.pas", "C:\\Src\\Unit1.pas", "\"C:\\\\Src\\\\Unit1.pas\""},
      {"terminal escape sequence", "\x1b[2JEvil.pas", "\\x1B[2JEvil.pas", "\"\\u001b[2JEvil.pas\""},
      {"C0 and DEL", std::string("a\r\n\0\x7f", 5), "a\\x0D\\x0A\\x00\\x7F", "\"a\\r\\n\\u0000\\u007f\""},
      {"UTF-8 from a newer linker", "\xC3\x9Cnit\xC3\xA9" "001.pas", "\xC3\x9Cnit\xC3\xA9" "001.pas",
       "\"\xC3\x9Cnit\xC3\xA9" "001.pas\""},
      {"UTF-8 C1 control", "a\xC2\x9B" "b", "a\\x9Bb", "\"a\\u009bb\""},
      {"Windows-1252 letters", "Gr\xfc\xdf" "e", "Gr\xC3\xBC\xC3\x9F" "e", "\"Gr\xC3\xBC\xC3\x9F" "e\""},
      {"Windows-1252 0x80-0x9F are letters", "\x9C\x80\x9B", "\xC5\x93\xE2\x82\xAC\xE2\x80\xBA",
       "\"\xC5\x93\xE2\x82\xAC\xE2\x80\xBA\""},
      {"bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D\xE9", "\\x81\\x8D\\x8F\\x90\\x9D\xC3\xA9",
       "\"\\u0081\\u008d\\u008f\\u0090\\u009d\xC3\xA9\""},
      {"overlong UTF-8 is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\"\xC3\x80\xC2\xAF\""},
      {"cut UTF-8 sequence", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A", "\"a\xC3\xA2\xE2\x80\x9A\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControls(c.bytes), c.text) << c.name;
    EXPECT_EQ(JsonQuote(c.bytes), c.json) << c.name;
  }
}

}  // namespace
}  // namespace crashinfo
