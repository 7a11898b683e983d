// The window in which the program heading and the uses clause are looked for, at its edge: a
// clause slid across the window's end one character at a time, and tokens the window cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "addin/uses_clause.h"

namespace addin {
namespace {

// The plan as the compile hook makes it, reading through the host's reader.
UsesEdit PlanReading(const std::string& text, bool activate) {
  return PlanUsesEditReading(
      [&](std::size_t position, char* buffer, std::size_t count) -> std::size_t {
        if (position >= text.size()) return 0;
        const std::size_t n = std::min(count, text.size() - position);
        std::memcpy(buffer, text.data() + position, n);
        return n;
      },
      activate);
}

// The plan of the command line (whole text) and of the hook (read piecewise) must agree.
UsesEdit Plan(const std::string& text, bool activate) {
  const UsesEdit whole = PlanUsesEdit(text, activate);
  const UsesEdit read = PlanReading(text, activate);
  EXPECT_EQ(read.finding, whole.finding);
  EXPECT_EQ(read.copyTo, whole.copyTo);
  EXPECT_EQ(read.deleteTo, whole.deleteTo);
  return whole;
}

// "program P;" and a comment that pushes `tail` to start at offset `at`.
std::string SourceWithTailAt(std::size_t at, const std::string& tail) {
  const std::string head = "program P;\r\n{";
  return head + std::string(at - head.size() - 1, 'x') + "}" + tail;
}

// Wherever the clause stands, an insertion is seen by the next compile (no second copy) and a
// removal gives the source back byte for byte; a keyword that the window cuts is not found.
TEST(UsesWindowTest, InsertThenRemoveIsTheIdentityAtEveryOffsetAcrossTheWindowEnd) {
  const std::string tails[] = {
      "uses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\n\r\nbegin end.\r\n",
      "uses Forms;",
      "uses\r\n  Unit1 in 'Unit1.pas' {Form1},\r\n  Unit2 in 'Unit2.pas' {Form2};\r\n",
  };
  for (const std::string& tail : tails) {
    for (std::size_t at = kUsesWindow - 64; at <= kUsesWindow + 2; ++at) {
      SCOPED_TRACE("USES at " + std::to_string(at) + " before " + tail.substr(0, 12));
      const std::string source = SourceWithTailAt(at, tail);
      ASSERT_EQ(source.compare(at, 4, "uses"), 0);
      if (at + 4 > kUsesWindow) {
        EXPECT_EQ(Plan(source, true).finding, UsesFinding::NoUsesClause);
        EXPECT_EQ(Plan(source, false).finding, UsesFinding::NoUsesClause);
        continue;
      }
      const UsesEdit insert = Plan(source, true);
      ASSERT_EQ(insert.finding, UsesFinding::InsertDue);
      const std::string inserted = ApplyUsesEdit(source, insert);
      EXPECT_EQ(Plan(inserted, true).finding, UsesFinding::AlreadySo);
      const UsesEdit remove = Plan(inserted, false);
      ASSERT_EQ(remove.finding, UsesFinding::RemoveDue);
      EXPECT_EQ(ApplyUsesEdit(inserted, remove), source);
    }
  }
}

TEST(UsesWindowTest, TokensTheWindowCutsAreNotWholeTokens) {
  struct Case {
    const char* name;
    std::string source;
    UsesFinding finding;  // logging on
  } cases[] = {
      // Only "Uses" of the identifier lies in the window; a clause follows past it.
      {"identifier cut to the keyword", SourceWithTailAt(kUsesWindow - 4, "UsesCount; uses Forms;"),
       UsesFinding::NoUsesClause},
      {"keyword cut in two", SourceWithTailAt(kUsesWindow - 2, "uses Forms;"), UsesFinding::NoUsesClause},
      {"keyword ends with the window", SourceWithTailAt(kUsesWindow - 4, "uses Forms;"),
       UsesFinding::InsertDue},
      {"keyword ends the whole text", SourceWithTailAt(kUsesWindow - 4, "uses"), UsesFinding::InsertDue},
      {"heading cut by the window", std::string(kUsesWindow - 3, ' ') + "program P; uses Forms;",
       UsesFinding::NotAProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Plan(c.source, true).finding, c.finding);
  }
}

// A piece of the source that stops before the window or the clause does is not judged.
TEST(UsesWindowTest, APieceThatStopsTooEarlyAsksForMore) {
  const std::string source = SourceWithTailAt(kUsesWindow - 20, "uses Forms, Errantscribe;");
  for (std::size_t n : {std::size_t{0}, kUsesWindow, source.size() - 1}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PlanUsesEdit(std::string_view(source).substr(0, n), true, kEditorLineBreak,
                           SourceExtent::Prefix)
                  .finding,
              UsesFinding::NeedMoreText);
  }
  EXPECT_EQ(PlanUsesEdit(source, true, kEditorLineBreak, SourceExtent::Prefix).finding,
            UsesFinding::NeedMoreText);  // the semicolon may be the start of more text
  EXPECT_EQ(PlanUsesEdit(source + " ", true, kEditorLineBreak, SourceExtent::Prefix).finding,
            UsesFinding::AlreadySo);
}

}  // namespace
}  // namespace addin
