// Logging off: the runtime unit's entry taken out of the uses clause, in the form an insertion
// gave it and in the other forms a program may name it in.
#include "addin/uses_clause.h"

#include <gtest/gtest.h>

#include <string>

namespace addin {
namespace {

struct RemoveCase {
  const char* name;
  std::string source;
  std::string expected;  // after the removal; empty when no removal is safe
};

class RemovalTest : public ::testing::TestWithParam<RemoveCase> {};

// Logging off: an entry written in another form than the inserted one is taken out with one
// adjacent comma and the blanks between, or left alone when that cannot be done safely.
TEST_P(RemovalTest, RemovesTheEntrySoTheClauseStillCompiles) {
  const RemoveCase& c = GetParam();
  const UsesEdit remove = PlanUsesEdit(c.source, false);
  if (c.expected.empty()) {
    EXPECT_EQ(remove.finding, UsesFinding::RemoveUnsafe);
    return;
  }
  ASSERT_EQ(remove.finding, UsesFinding::RemoveDue);
  EXPECT_EQ(ApplyUsesEdit(c.source, remove), c.expected);
  // Nothing of it is left to remove (the only entry goes with its whole clause).
  const UsesFinding again = PlanUsesEdit(c.expected, false).finding;
  EXPECT_TRUE(again == UsesFinding::AlreadySo || again == UsesFinding::NoUsesClause);
}

INSTANTIATE_TEST_SUITE_P(
    EntryForms, RemovalTest,
    ::testing::Values(
        RemoveCase{"OnlyEntry", "program X;\r\nuses Errantscribe;\r\nbegin end.", "program X;\r\n\r\nbegin end."},
        RemoveCase{"LastEntry", "program X;\r\nuses Forms, Errantscribe;", "program X;\r\nuses Forms;"},
        RemoveCase{"LastEntryOnItsOwnLine", "program X;\r\nuses\r\n  Forms,\r\n  Errantscribe;\r\n",
                   "program X;\r\nuses\r\n  Forms;\r\n"},
        RemoveCase{"MiddleOfOneLine", "program X;\r\nuses Windows, Errantscribe, Forms;",
                   "program X;\r\nuses Windows, Forms;"},
        RemoveCase{"FirstOnTheUsesLine", "program X;\r\nuses errantscribe, Forms;", "program X;\r\nuses Forms;"},
        RemoveCase{"WithInClause",
                   "program X;\r\nuses\r\n  Forms,\r\n  Errantscribe in '..\\lib\\Errantscribe.pas',\r\n  Unit1;",
                   "program X;\r\nuses\r\n  Forms,\r\n  Unit1;"},
        RemoveCase{"InsideAConditional", "program X;\r\nuses\r\n  {$IFDEF LOG}Errantscribe,{$ENDIF}\r\n  Forms;",
                   "program X;\r\nuses\r\n  {$IFDEF LOG}{$ENDIF}\r\n  Forms;"},
        // What an earlier version put inside a block ("uses on" then inserted after the last
        // unit that stays first, whatever block it stood in) is taken out whole.
        RemoveCase{"EntryAnEarlierVersionPutInsideAConditional",
                   "program X;\r\nuses {$IFDEF DEBUG}FastMM4,\r\n  Errantscribe, FastMM4Messages,{$ENDIF} SysUtils;",
                   "program X;\r\nuses {$IFDEF DEBUG}FastMM4, FastMM4Messages,{$ENDIF} SysUtils;"},
        RemoveCase{"OnlyInALowerCaseParenStarConditional",
                   "program X;\r\nuses (*$ifdef log*)Errantscribe,(*$endif*) Forms;",
                   "program X;\r\nuses (*$ifdef log*)(*$endif*) Forms;"},
        RemoveCase{"CommaAfterBlanks", "program X;\r\nuses Errantscribe , Forms;", "program X;\r\nuses Forms;"},
        RemoveCase{"CommentBeforeItsComma", "program X;\r\nuses Errantscribe {log}, Forms;", ""},
        RemoveCase{"CommentBetweenTheCommaAndTheLastEntry", "program X;\r\nuses Forms, {log} Errantscribe;", ""},
        // The host writes a form comment on nearly every unit line; it stays with its entry.
        RemoveCase{"LastEntryAfterAFormComment",
                   "program X;\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1},\r\n"
                   "  Errantscribe in '..\\lib\\Errantscribe.pas';\r\n",
                   "program X;\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\n"},
        RemoveCase{"LastBareEntryAfterAFormComment",
                   "program X;\r\nuses Unit4 in 'Unit4.pas' {Form4}, Errantscribe;",
                   "program X;\r\nuses Unit4 in 'Unit4.pas' {Form4};"},
        RemoveCase{"LastEntryInAConditional", "program X;\r\nuses Forms{$IFDEF LOG}, Errantscribe{$ENDIF};",
                   "program X;\r\nuses Forms{$IFDEF LOG}{$ENDIF};"},
        RemoveCase{"ClauseNotClosedInTheText", "program X;\r\nuses Forms, Errantscribe", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry put in with one line break is taken out whole whatever line break the rest of the
// text uses (the editor inserts CR LF into a file that the command line treats as LF-only).
TEST(UsesClauseTest, AnInsertedEntryIsRemovedWhateverItsLineBreak) {
  for (const std::string body : {"\n  Forms;\n", "\r\n  Forms;\r\n", "\r  Forms;\r", " Forms;"}) {
    const std::string source = "program Demo;\nuses" + body;
    for (const std::string insertedWith : {"\r\n", "\n", "\r"}) {
      for (const std::string removedWith : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(body + "|" + insertedWith + "|" + removedWith));
        const std::string inserted = ApplyUsesEdit(source, PlanUsesEdit(source, true, insertedWith));
        const UsesEdit remove = PlanUsesEdit(inserted, false, removedWith);
        ASSERT_EQ(remove.finding, UsesFinding::RemoveDue);
        EXPECT_EQ(ApplyUsesEdit(inserted, remove), source);
      }
    }
  }
}

}  // namespace
}  // namespace addin
