// Reading: the rules by which Windows reads INI files, integers and Booleans as the host's
// INI class reads them, and what counts as a missing or unreadable file.
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/testing/files.h"

namespace platform {
namespace {

using test::TempFolder;
using test::WriteBytes;

// Must not end in a space, because ReadString drops trailing spaces from a default and the
// comparison would then fail.
constexpr const char* kDefault = "<default>";

// Writes the same file name on each call, so one folder serves a whole table. The IniFile reads
// the file while it is constructed and holds the text itself, so a later call does not change an
// object returned earlier.
IniFile Load(const TempFolder& dir, const std::string& text) {
  WriteBytes(dir / "t.ini", text);
  return IniFile(dir / "t.ini");
}

TEST(IniFileReadTest, ReadingRules) {
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
  };
  // An expected kDefault means the key was not found, while "" means it was found with an empty
  // value. Texts with a zero byte are built with an explicit length, since a plain literal would
  // be cut off at that byte. Only one pair of quotes goes, so ""x"" reads as "x" with its inner
  // quotes. A UTF-8 mark on a later line keeps that line from starting with '[', so it is no
  // header and k belongs to [t].
  const Case cases[] = {
      {"names ignore case, value keeps it", "[Sec]\r\nKey=VaLuE\r\n", "sEC", "kEY", "VaLuE"},
      {"first section of a name", "[s]\na=1\n[t]\n[S]\na=2\nb=3\n", "s", "a", "1"},
      {"later section of a name unreachable", "[s]\na=1\n[S]\nb=3\n", "s", "b", kDefault},
      {"first key of a name", "[s]\nk=1\nK=2\n", "s", "k", "1"},
      {"blanks trimmed around key and value", "[s]\n \t\vk \t= \tv x \v\t\n", "s", "k", "v x"},
      {"blanks inside brackets", "[ \ts ]\nk=v\n", "s", "k", "v"},
      {"double quotes removed", "[s]\nk=\"x\"\n", "s", "k", "x"},
      {"single quotes removed", "[s]\nk='x'\n", "s", "k", "x"},
      {"empty quotes", "[s]\nk=\"\"\n", "s", "k", ""},
      {"only the outermost pair", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
      {"quoted blanks kept", "[s]\nk= \" a \" \n", "s", "k", " a "},
      {"unmatched quote kept", "[s]\nk=\"x\n", "s", "k", "\"x"},
      {"mixed quotes kept", "[s]\nk='x\"\n", "s", "k", "'x\""},
      {"lone quote kept", "[s]\nk=\"\n", "s", "k", "\""},
      {"empty value is not the default", "[s]\nk=\n", "s", "k", ""},
      {"'=' in the value", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"comment line", "[s]\n;k=v\n", "s", ";k", kDefault},
      {"indented comment line", "[s]\n  ;k=v\n", "s", "k", kDefault},
      {"no inline comments", "[s]\nk=v ;c\n", "s", "k", "v ;c"},
      {"'#' is not a comment", "[s]\n#k=v\n", "s", "#k", "v"},
      {"header ends at the last ']'", "[s]x]\nk=v\n", "s]x", "k", "v"},
      {"header of a name ending in ']'", "[T]]\nk=v\n", "T]", "k", "v"},
      {"form feed and 0x1A trimmed from values", "[s]\nk=\f v\x1A\n", "s", "k", "v"},
      {"form feed and 0x1A trimmed from names", "[\x1As\f]\n\fk\x1A=v\n", "s", "k", "v"},
      {"zero byte ends the value", std::string("[s]\nk=a\0b\n", 10), "s", "k", "a"},
      {"zero byte ends the line: no header", std::string("[s\0]\nk=v\n", 9), "s", "k", kDefault},
      {"text after the header ignored", "[s] ; note\nk=v\n", "s", "k", "v"},
      {"'[' without ']' is no header", "[s]\n[broken\nk=v\n", "s", "k", "v"},
      {"line without '=' is no key", "[s]\nk\nk=v\n", "s", "k", "v"},
      {"lines before the first section", "k=v\n[s]\n", "s", "k", kDefault},
      {"CR alone ends a line", "[s]\rk=1\r[t]\rk=2\r", "t", "k", "2"},
      {"mixed line ends", "[s]\r\nk=1\n[t]\rk=2", "s", "k", "1"},
      {"last line without line end", "[s]\r\nk=v", "s", "k", "v"},
      {"other code-page bytes kept", "[s]\n\xC4\xE3=\xBA\xC3\xD7\n", "s", "\xC4\xE3", "\xBA\xC3\xD7"},
      {"only ASCII letters fold", "[s]\n\xE4=v\n", "s", "\xC4", kDefault},
      {"UTF-8 mark skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
      {"UTF-8 mark only at the start", "[t]\n\xEF\xBB\xBF[s]\nk=v\n", "s", "k", kDefault},
      {"missing section", "[s]\nk=v\n", "t", "k", kDefault},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const IniFile ini = Load(dir, c.text);
    EXPECT_EQ(ini.document().ReadString(c.section, c.key, kDefault), c.expected) << c.name;
  }
}

// The default 42 is not the value of any valid row, so getting 42 means the text was rejected as
// an integer.
TEST(IniFileReadTest, IntegersAndBooleans) {
  struct Case {
    std::string value;
    std::int32_t expected;  // with default 42
  };
  // Decimal values must fit a signed 32-bit integer, so 2147483648 is rejected. Hexadecimal ones
  // may fill all 32 bits: $FFFFFFFF has every bit set and reads as -1, while $100000000 needs a
  // 33rd bit and is rejected. The lowest value is written as a subtraction because 2147483648 is
  // itself too large for an int literal.
  const Case cases[] = {
      {"7", 7},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"$1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$1F", -31},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 42},
      {"-2147483649", 42},
      {"$FFFFFFFF", -1},
      {"$100000000", 42},
      {"\" 7\"", 7},  // leading blanks (kept by the quotes) are skipped
      {"\"7 \"", 42},  // a trailing blank is not
      {"7abc", 42},
      {"yes", 42},
      {"true", 42},
      {"", 42},
      {"-", 42},
      {"$", 42},
      {"0x", 42},
      {"1 2", 42},
      {"$1G", 42},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    // The value goes in as it stands, so rows with their own double quotes reach the integer
    // parser without the quotes but with the blanks inside them.
    const IniFile ini = Load(dir, "[s]\nk=" + c.value + "\n");
    EXPECT_EQ(ini.document().ReadInteger("s", "k", 42), c.expected) << c.value;
  }
  // ReadBool goes through ReadInteger with the default as 1 or 0. The defaults for "two" and
  // "zero" are the opposite of the expected results, so the stored number must have decided; "yes"
  // is no integer and gives back whichever default was passed.
  const IniFile ini = Load(dir, "[s]\ntwo=2\nzero=0\nyes=yes\n");
  EXPECT_TRUE(ini.document().ReadBool("s", "two", false));
  EXPECT_FALSE(ini.document().ReadBool("s", "zero", true));
  EXPECT_TRUE(ini.document().ReadBool("s", "yes", true));
  EXPECT_FALSE(ini.document().ReadBool("s", "yes", false));
  EXPECT_TRUE(ini.document().ReadBool("s", "missing", true));
  EXPECT_EQ(ini.document().ReadInteger("s", "missing", -3), -3);
}

TEST(IniFileReadTest, SectionsAndKeysThatExist) {
  TempFolder dir;
  // Holds the lines that are easily miscounted: a key before any header, a commented-out key, a
  // line without '=', a repeated key in other letter case, an empty value, a section without keys
  // and a second section of the same name.
  const IniFile ini = Load(dir,
                           "orphan=1\n"
                           "[A]\n"
                           "Count=2\n"
                           ";T0=x\n"
                           "note without equals\n"
                           "T0=a\n"
                           "count=3\n"
                           "T1=\n"
                           "[Empty]\n"
                           "[a]\n"
                           "Late=1\n");
  // The first spelling, "Count", is listed and the later "count" is dropped. T1 is listed although
  // its value is empty, and Late is not, because the search stops at the first section of the
  // name.
  EXPECT_EQ(ini.document().ReadSection("a"), (std::vector<std::string>{"Count", "T0", "T1"}));
  EXPECT_TRUE(ini.document().ReadSection("missing").empty());
  EXPECT_TRUE(ini.document().SectionExists("EMPTY"));
  EXPECT_FALSE(ini.document().SectionExists("orphan"));
  EXPECT_TRUE(ini.document().ValueExists("A", "t1"));
  EXPECT_FALSE(ini.document().ValueExists("A", "Late"));
  EXPECT_FALSE(ini.document().ValueExists("A", "note without equals"));
  // The key search ends at the next header, so an empty section does not pick up keys from its
  // neighbours.
  EXPECT_FALSE(ini.document().ValueExists("Empty", "Count"));
}

TEST(IniFileReadTest, MissingFileIsEmptyAndUnreadableOnesAreErrors) {
  TempFolder dir;
  // A missing file becomes empty text, so its reads behave like those of an empty document.
  const IniFile missing(dir / "missing.ini");
  EXPECT_FALSE(missing.document().SectionExists("s"));
  EXPECT_EQ(missing.document().ReadString("s", "k", "d"), "d");
  EXPECT_EQ(missing.path(), dir / "missing.ini");

  // Opening a folder fails instead of counting as a missing file; otherwise an unreadable path
  // would pass for an empty INI file.
  EXPECT_THROW(IniFile(dir.path().string()), FileOpenError);
  // The UTF-16 little-endian mark followed by "[s]", two bytes per character. The length of 8 is
  // needed because of the zero bytes; the first two bytes alone decide the refusal.
  WriteBytes(dir / "wide.ini", std::string("\xFF\xFE[\0s\0]\0", 8));
  // Caught by hand, since EXPECT_THROW would check the type but not the path and reason that the
  // error carries.
  try {
    IniFile wide(dir / "wide.ini");
    FAIL() << "no error";
  } catch (const FileOpenError& error) {
    EXPECT_EQ(error.path(), dir / "wide.ini");
    EXPECT_NE(std::string(error.what()).find("UTF-16"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform
