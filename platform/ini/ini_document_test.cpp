// The in-memory INI text: names as callers pass them, names no reader could take back, and
// batches of edits that must give what one edit after another gives.
#include "platform/ini/ini_document.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/text/line_break.h"

namespace platform {
namespace {

// ReadString, ReadInteger, ValueExists and SectionExists share FindSectionLines, which trims the
// section name, but the key is trimmed in ReadString and ValueExists separately, so both are tried
// with padded keys.
TEST(IniDocumentReadTest, CallersNamesAreTrimmedAndDefaultsLoseTrailingSpaces) {
  const IniDocument text("t.ini", "[Errantscribe]\r\nCount=3\r\nT0= x \r\n");
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
  };
  // A vertical tab counts as a blank here, like space and tab. T0 is stored as " x " without
  // quotes, so its outer blanks are lost and "x" comes back. For defaults only trailing spaces go:
  // "none  " gives "none", while "  none" stays whole.
  const Case cases[] = {
      {"blanks around the section name", " \tErrantscribe\v ", "Count", "", "3"},
      {"blanks around the key name", "Errantscribe", "\t Count ", "", "3"},
      {"found value keeps its inner text", "Errantscribe", "T0", "", "x"},
      {"default loses trailing spaces", "Errantscribe", "T9", "none  ", "none"},
      {"default keeps leading spaces", "Errantscribe", "T9", "  none", "  none"},
      {"default of spaces only", "Errantscribe", "T9", "   ", ""},
      {"missing section gives the trimmed default", "Other", "k", "d ", "d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text.ReadString(c.section, c.key, c.defaultValue), c.expected) << c.name;
  // The default of -1 differs from the stored 3, so a failed lookup would show.
  EXPECT_EQ(text.ReadInteger(" Errantscribe ", " Count", -1), 3);
  EXPECT_TRUE(text.ValueExists("Errantscribe ", " T0"));
  EXPECT_TRUE(text.SectionExists("\tErrantscribe"));
}

TEST(IniDocumentWriteTest, NamesWithControlBytesOrEmptyAreRefused) {
  struct Case {
    const char* name;
    std::string section, key;
    const char* says;
  };
  // The first key starts with a form feed, not '[', so the rule against a leading '[' would let it
  // through; a reader that trims form feeds would then take the line for a header. Messages spell
  // control bytes in hex, so 0x0C appears as \x0C.
  const Case cases[] = {
      {"form feed before a header-like key", "S", "\f[Evil]", "key name \"\\x0C[Evil]\" holds a control character"},
      {"end-of-file mark in a key", "S", "k\x1A", "control character"},
      {"tab inside a key", "S", "a\tb", "control character"},
      {"delete byte in a key", "S", "a\x7F", "control character"},
      {"form feed in a section", "S\f", "k", "section name \"S\\x0C\" holds a control character"},
      {"empty section", "", "k", "section name \"\" is empty"},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so that a change let through by one case cannot affect the
    // next.
    IniDocument text("t.ini", "[S]\r\nk=1\r\n");
    try {
      text.WriteString(c.section, c.key, "v");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const UnstorableTextError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.name << ": " << error.what();
    }
    // Also reached after ADD_FAILURE, which does not leave the test. Names are checked before any
    // text is built, so a refusal must leave the bytes as they were.
    EXPECT_EQ(text.bytes(), "[S]\r\nk=1\r\n") << c.name;
  }
}

TEST(IniDocumentWriteTest, BatchOfValuesGivesWhatSingleWritesGive) {
  // "New" and "new" are one key: the first entry gives place and spelling, the last the value.
  // From an empty file the lines are [S], a=1, New=4, b=" 3 " and c=5, with quotes put around the
  // 3 to keep its blanks.
  const std::vector<IniValue> batch = {{"a", "1"}, {"New", "2"}, {"b", " 3 "}, {"new", "4"}, {"c", "5"}};
  struct Case {
    const char* name;
    std::string before;
  };
  // Each text leads WriteValues down a different path. In "[S]\rc=old" the c line becomes c=5 and,
  // having no line end, gets a CR before a, New and b follow it. In the third text " A = old"
  // becomes " A = 1", and the new keys go after the B line, ahead of the blank and comment lines.
  const Case cases[] = {
      {"empty file", ""},
      {"missing section, last line without line end", "[Host]\nx=1"},
      {"existing keys keep their lines and spelling", "[S]\r\n A = old\r\nB=old\r\n\r\n;c\r\n[T]\r\n"},
      {"duplicate key: only the first changes", "[S]\na=1\nA=2\n"},
      {"section without keys, then another", "[S]\r\n; note\r\n[T]\r\nk=v\r\n"},
      {"last key line without line end", "[S]\rc=old"},
      {"second section of the name is not touched", "[S]\na=0\n[s]\nb=0\n"},
  };
  for (const Case& c : cases) {
    IniDocument one("t.ini", c.before);
    for (const IniValue& v : batch) one.WriteString("S", v.key, v.value);
    IniDocument all("t.ini", c.before);
    all.WriteValues("S", batch);
    // Comparing whole texts also catches differences in line ends, key order and spelling that
    // reading values back would miss.
    EXPECT_EQ(all.bytes(), one.bytes()) << c.name;
    EXPECT_EQ(all.ReadString("S", "new", ""), "4") << c.name;
    EXPECT_EQ(all.ReadString("S", "b", ""), " 3 ") << c.name;
  }
  IniDocument refused("t.ini", "[S]\r\nk=1\r\n");
  // The first entry could be stored and the second cannot; storing "a" before checking "b" would
  // leave half a batch behind.
  EXPECT_THROW(refused.WriteValues("S", {{"a", "1"}, {"b", "x\ny"}}), UnstorableTextError);
  EXPECT_EQ(refused.bytes(), "[S]\r\nk=1\r\n") << "a refused batch changed the text";
}

TEST(IniDocumentWriteTest, DeleteKeysTakesEveryLineOfEachName) {
  IniDocument text("t.ini", "[S]\nM0+=a\nk=1\nm0+=b\nM1+=c\n[T]\nM0+=d\n");
  // The padded section name is trimmed, "M0+" also takes the "m0+" line, and a name without a line
  // is passed over. The same key under [T] stays, since only lines up to the next header are
  // looked at.
  text.DeleteKeys(" S ", {"M0+", "M1+", "missing"});
  EXPECT_EQ(text.bytes(), "[S]\nk=1\n[T]\nM0+=d\n");
}

// The first break decides, however many of another kind follow. A CR counts as CRLF only when an
// LF comes right after it, and text without a break gives CRLF, which is what a new section in an
// empty document gets.
TEST(LineBreakTest, FirstBreakOfTheText) {
  EXPECT_EQ(LineBreakOf("a\r\nb\n"), "\r\n");
  EXPECT_EQ(LineBreakOf("a\nb\r\n"), "\n");
  EXPECT_EQ(LineBreakOf("a\rb"), "\r");
  EXPECT_EQ(LineBreakOf("a\r"), "\r");
  EXPECT_EQ(LineBreakOf("ab"), "\r\n");
}

}  // namespace
}  // namespace platform
