// The planner of the uses-clause edit: where logging on puts the entry and the conditionals
// that stop it, the sources it leaves alone, and plans that stay inside the text. Logging off
// is in uses_removal_test.cpp.
#include "addin/uses_clause.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace addin {
namespace {

const std::string kEntry = "\r\n  Errantscribe,";  // the 17 bytes of a new entry

// A program project file as the host writes it.
const std::string kProject =
    "program Project1;\r\n"
    "\r\n"
    "uses\r\n"
    "  Forms,\r\n"
    "  Unit1 in 'Unit1.pas' {Form1};\r\n"
    "\r\n"
    "{$R *.RES}\r\n"
    "\r\n"
    "begin\r\n"
    "  Application.Initialize;\r\n"
    "  Application.CreateForm(TForm1, Form1);\r\n"
    "  Application.Run;\r\n"
    "end.\r\n";

struct InsertCase {
  const char* name;
  std::string source;
  std::string expected;  // after the insertion
};

class InsertionTest : public ::testing::TestWithParam<InsertCase> {};

// Logging on and the unit not named: the entry goes in right after USES and nothing else
// changes; taking it out again gives the source back byte for byte.
TEST_P(InsertionTest, InsertsAfterUsesAndRemovalGivesTheSourceBack) {
  const InsertCase& c = GetParam();
  const UsesEdit insert = PlanUsesEdit(c.source, true);
  ASSERT_EQ(insert.finding, UsesFinding::InsertDue);
  EXPECT_EQ(insert.insertText, kEntry);
  const std::string inserted = ApplyUsesEdit(c.source, insert);
  EXPECT_EQ(inserted, c.expected);

  EXPECT_EQ(PlanUsesEdit(inserted, true).finding, UsesFinding::AlreadySo);
  const UsesEdit remove = PlanUsesEdit(inserted, false);
  ASSERT_EQ(remove.finding, UsesFinding::RemoveDue);
  EXPECT_EQ(remove.deleteTo - remove.copyTo, 17u);
  EXPECT_EQ(ApplyUsesEdit(inserted, remove), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramSources, InsertionTest,
    ::testing::Values(
        InsertCase{"ProjectFileWithResourceDirective", kProject,
                   "program Project1;\r\n\r\nuses" + kEntry + "\r\n  Forms,\r\n" +
                       kProject.substr(kProject.find("  Unit1"))},
        InsertCase{"UsesAloneOnItsLine", "program Demo;\r\n\r\nuses\r\n  SysUtils;\r\nbegin end.\r\n",
                   "program Demo;\r\n\r\nuses" + kEntry + "\r\n  SysUtils;\r\nbegin end.\r\n"},
        InsertCase{"EntriesOnTheUsesLine", "program Demo;\r\nuses SysUtils, Classes;\r\nbegin end.",
                   "program Demo;\r\nuses" + kEntry + " SysUtils, Classes;\r\nbegin end."},
        InsertCase{"LicenceCommentBeforeProgram",
                   "{ Copyright 2001 Example Ltd. This program uses Errantscribe. }\r\n"
                   "(* program Other; uses X; *)\r\n// uses\r\n"
                   "program Demo;\r\nuses Forms;\r\nbegin end.",
                   "{ Copyright 2001 Example Ltd. This program uses Errantscribe. }\r\n"
                   "(* program Other; uses X; *)\r\n// uses\r\n"
                   "program Demo;\r\nuses" + kEntry + " Forms;\r\nbegin end."},
        InsertCase{"LeadingBlanksAndLineBreaks", " \t\r\n\r\n  program Demo;\r\nuses Forms;",
                   " \t\r\n\r\n  program Demo;\r\nuses" + kEntry + " Forms;"},
        InsertCase{"LowerAndMixedCase", "PROGRAM demo;\r\nUsEs windows;\r\nbegin end.",
                   "PROGRAM demo;\r\nUsEs" + kEntry + " windows;\r\nbegin end."},
        InsertCase{"WordsInCommentsStringsAndLongerNames",
                   "program MyUsesTool(input, output); { uses Errantscribe }\r\n"
                   "// Errantscribe, uses\r\n"
                   "uses\r\n  ErrantscribeExtras, Errantscribe.Core, UsesHelper;\r\n"
                   "const S = 'uses Errantscribe,';\r\nbegin end.",
                   "program MyUsesTool(input, output); { uses Errantscribe }\r\n"
                   "// Errantscribe, uses\r\n"
                   "uses" + kEntry + "\r\n  ErrantscribeExtras, Errantscribe.Core, UsesHelper;\r\n"
                   "const S = 'uses Errantscribe,';\r\nbegin end."},
        InsertCase{"ConditionalDirectivesInTheClause",
                   "program Demo;\r\n{$APPTYPE CONSOLE}\r\nuses\r\n  {$IFDEF DEBUG}Forms,{$ENDIF}\r\n  SysUtils;",
                   "program Demo;\r\n{$APPTYPE CONSOLE}\r\nuses" + kEntry +
                       "\r\n  {$IFDEF DEBUG}Forms,{$ENDIF}\r\n  SysUtils;"},
        InsertCase{"MemoryManagerLaterInTheClauseDoesNotCount",
                   "program Demo;\r\nuses SysUtils, FastMM4;\r\nbegin end.",
                   "program Demo;\r\nuses" + kEntry + " SysUtils, FastMM4;\r\nbegin end."},
        InsertCase{"LongerOrDottedNamesDoNotCount",
                   "program Demo;\r\nuses ShareMemX, Lib.cmem, SysUtils;",
                   "program Demo;\r\nuses" + kEntry + " ShareMemX, Lib.cmem, SysUtils;"},
        InsertCase{"CommentRightAfterUses", "program Demo;\r\nuses{ units }\r\n  Forms;",
                   "program Demo;\r\nuses" + kEntry + "{ units }\r\n  Forms;"},
        // A unit that stays first, followed by what is no entry: the clause cannot be read
        // past it, and the entry goes right after USES as in any clause.
        InsertCase{"UnitThatStaysFirstInAClauseThatCannotBeRead",
                   "program D;\nuses cmem {$IFDEF DEBUG}h e,Gaptrc{$ENDIF}, Classes;",
                   "program D;\nuses" + kEntry + " cmem {$IFDEF DEBUG}h e,Gaptrc{$ENDIF}, Classes;"},
        // A block that holds the whole program, as in Free Pascal's fpmake.pp files: every
        // build of the program sees the clause.
        InsertCase{"WholeProgramInsideABlock",
                   "{$ifndef ALLPACKAGES}\n{$mode objfpc}{$H+}\nprogram fpmake;\n\nuses fpmkunit;\n\n"
                   "begin\nend.\n{$endif ALLPACKAGES}\n",
                   "{$ifndef ALLPACKAGES}\n{$mode objfpc}{$H+}\nprogram fpmake;\n\nuses" + kEntry +
                       " fpmkunit;\n\nbegin\nend.\n{$endif ALLPACKAGES}\n"},
        InsertCase{"NameOnlyInAnotherUsesClauseLater",
                   "program Demo;\r\nuses Forms;\r\nprocedure P;\r\nbegin Errantscribe.Log; end;\r\nbegin end.",
                   "program Demo;\r\nuses" + kEntry + " Forms;\r\nprocedure P;\r\nbegin Errantscribe.Log; end;\r\nbegin end."}),
    [](const auto& info) { return std::string(info.param.name); });

// Units that must stay first (the memory managers, Free Pascal's cmem, cthreads, heaptrc): the
// entry goes after the leading run of them, conditionals around them included; on then off
// gives the source back byte for byte.
class StayFirstTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(StayFirstTest, InsertsAfterTheUnitsThatStayFirstAndRemovalGivesTheSourceBack) {
  const InsertCase& c = GetParam();
  const UsesEdit insert = PlanUsesEdit(c.source, true);
  ASSERT_EQ(insert.finding, UsesFinding::InsertDue);
  const std::string inserted = ApplyUsesEdit(c.source, insert);
  EXPECT_EQ(inserted, c.expected);
  EXPECT_EQ(PlanUsesEdit(inserted, true).finding, UsesFinding::AlreadySo);
  const UsesEdit remove = PlanUsesEdit(inserted, false);
  ASSERT_EQ(remove.finding, UsesFinding::RemoveDue);
  EXPECT_EQ(ApplyUsesEdit(inserted, remove), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramSources, StayFirstTest,
    ::testing::Values(
        InsertCase{"ShareMemFirst", "program Demo;\r\nuses\r\n  ShareMem,\r\n  SysUtils;\r\nbegin end.",
                   "program Demo;\r\nuses\r\n  ShareMem," + kEntry + "\r\n  SysUtils;\r\nbegin end."},
        InsertCase{"EveryNameOfTheTableInAnyCase",
                   "program Demo;\r\nuses sharemem, SIMPLESHAREMEM, FastMM4, fastmm5, CMem, cThreads, HeapTrc, Forms;",
                   "program Demo;\r\nuses sharemem, SIMPLESHAREMEM, FastMM4, fastmm5, CMem, cThreads, HeapTrc," +
                       kEntry + " Forms;"},
        InsertCase{"UnitFileGivenWithIn",
                   "program Demo;\r\nuses FastMM4 in 'lib\\FastMM4.pas', Forms;",
                   "program Demo;\r\nuses FastMM4 in 'lib\\FastMM4.pas'," + kEntry + " Forms;"},
        InsertCase{"FreePascalConditionalThreadManager",
                   "program Demo;\n{$mode objfpc}\nuses\n  {$IFDEF UNIX}cthreads,{$ENDIF}\n  Classes, SysUtils;\n",
                   "program Demo;\n{$mode objfpc}\nuses\n  {$IFDEF UNIX}cthreads,{$ENDIF}" + kEntry +
                       "\n  Classes, SysUtils;\n"},
        InsertCase{"TwoConditionalsAndIfEnd",
                   "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ENDIF} {$IF DEBUG}heaptrc,{$IFEND}Classes;",
                   "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ENDIF} {$IF DEBUG}heaptrc,{$IFEND}" + kEntry +
                       "Classes;"},
        // A comment on the line of the last such unit is about that unit and stays with it;
        // one on the next line is about what follows it.
        InsertCase{"CommentOnTheLineOfTheLastSuchUnitStaysWithIt",
                   "program Demo;\r\nuses\r\n  ShareMem, { must be first }\r\n  SysUtils;",
                   "program Demo;\r\nuses\r\n  ShareMem, { must be first }" + kEntry + "\r\n  SysUtils;"},
        InsertCase{"LineCommentAndTwoCommentsOnTheLine",
                   "program Demo;\nuses cmem, (* C *) { heap } // first\n  { the rest }\n  Classes;",
                   "program Demo;\nuses cmem, (* C *) { heap } // first" + kEntry + "\n  { the rest }\n  Classes;"},
        InsertCase{"CommentOnTheLineAfterTheConditional",
                   "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ENDIF} // threads first\n  Classes;",
                   "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ENDIF} // threads first" + kEntry + "\n  Classes;"},
        InsertCase{"CommentTheTextEndsIn", "program Demo;\nuses cmem, { unclosed (* also *",
                   "program Demo;\nuses cmem," + kEntry + " { unclosed (* also *"},
        InsertCase{"ClauseOfSuchUnitsOnly", "program Demo;\r\nuses ShareMem;\r\nbegin end.",
                   "program Demo;\r\nuses ShareMem,\r\n  Errantscribe;\r\nbegin end."},
        InsertCase{"ClauseOfSuchUnitsOnlyWithAComment", "program Demo;\r\nuses ShareMem { first };",
                   "program Demo;\r\nuses ShareMem { first },\r\n  Errantscribe;"},
        InsertCase{"ClauseOfSuchUnitsOnlyWithALineComment", "program Demo;\r\nuses ShareMem // first\r\n;",
                   "program Demo;\r\nuses ShareMem,\r\n  Errantscribe // first\r\n;"},
        // Never inside a conditional block: builds without the condition would have no logging.
        // After the directive that closes the block holding the last unit that stays first.
        InsertCase{"MemoryManagerAndItsMessagesInADebugBlock",
                   "program Demo;\r\nuses {$IFDEF DEBUG}FastMM4, FastMM4Messages,{$ENDIF} SysUtils;",
                   "program Demo;\r\nuses {$IFDEF DEBUG}FastMM4, FastMM4Messages,{$ENDIF}" + kEntry + " SysUtils;"},
        // packages/libmicrohttpd/examples/event_and_thread.pp of Free Pascal.
        InsertCase{"ThreadManagerAndWideStringsOnUnix",
                   "program event_and_thread;\n\n{$mode objfpc}{$H+}\n\nuses\n"
                   "  {$IFDEF UNIX}cthreads, cwstring,{$ENDIF} SysUtils, libmicrohttpd;\n",
                   "program event_and_thread;\n\n{$mode objfpc}{$H+}\n\nuses\n"
                   "  {$IFDEF UNIX}cthreads, cwstring,{$ENDIF}" + kEntry + " SysUtils, libmicrohttpd;\n"},
        InsertCase{"ElseBranch", "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ELSE}Windows,{$ENDIF} Classes;",
                   "program Demo;\nuses {$IFDEF UNIX}cthreads,{$ELSE}Windows,{$ENDIF}" + kEntry + " Classes;"},
        InsertCase{"ElseIfAndIfEnd",
                   "program Demo;\nuses {$IF DEFINED(UNIX)}cthreads, Unix,{$ELSEIF DEFINED(WIN32)}Windows,{$IFEND} Classes;",
                   "program Demo;\nuses {$IF DEFINED(UNIX)}cthreads, Unix,{$ELSEIF DEFINED(WIN32)}Windows,{$IFEND}" +
                       kEntry + " Classes;"},
        InsertCase{"IfNDefInLowerCase",
                   "program Demo;\nuses {$ifndef windows}cthreads, baseunix,{$endif} Classes;",
                   "program Demo;\nuses {$ifndef windows}cthreads, baseunix,{$endif}" + kEntry + " Classes;"},
        InsertCase{"NestedBlocks",
                   "program Demo;\nuses {$IFDEF UNIX}{$IFDEF THREADS}cthreads,{$ENDIF} cwstring,{$ENDIF} Classes;",
                   "program Demo;\nuses {$IFDEF UNIX}{$IFDEF THREADS}cthreads,{$ENDIF} cwstring,{$ENDIF}" + kEntry +
                       " Classes;"},
        InsertCase{"ParenStarDirectives",
                   "program Demo;\nuses (*$IFDEF UNIX*)cthreads, cwstring,(*$ENDIF*) Classes;",
                   "program Demo;\nuses (*$IFDEF UNIX*)cthreads, cwstring,(*$ENDIF*)" + kEntry + " Classes;"},
        // The comma after the last such unit is inside the block, the one after the block
        // outside it: the new entry follows that comma.
        InsertCase{"BlockFollowedByAComma",
                   "program Demo;\nuses cthreads{$IFDEF DEBUG}, heaptrcx{$ENDIF}, Classes;",
                   "program Demo;\nuses cthreads{$IFDEF DEBUG}, heaptrcx{$ENDIF}," + kEntry + " Classes;"},
        InsertCase{"BlockFollowedByACommaAfterBlanks",
                   "program Demo;\nuses cmem {$IFDEF DEBUG}, heapx{$ENDIF} , Classes;",
                   "program Demo;\nuses cmem {$IFDEF DEBUG}, heapx{$ENDIF} ," + kEntry + " Classes;"},
        InsertCase{"BlockFollowedByACommaAndAnotherBlock",
                   "program Demo;\nuses cmem{$IFDEF A}, x{$ENDIF}, {$IFDEF B}y, {$ENDIF}Classes;",
                   "program Demo;\nuses cmem{$IFDEF A}, x{$ENDIF}," + kEntry + " {$IFDEF B}y, {$ENDIF}Classes;"},
        InsertCase{"BlockFollowedByTheSemicolon",
                   "program Demo;\nuses cmem {$IFDEF DEBUG}, heaptrc{$ENDIF};",
                   "program Demo;\nuses cmem {$IFDEF DEBUG}, heaptrc{$ENDIF},\r\n  Errantscribe;"},
        // Directives that open no block, and a name that only starts like one, change nothing.
        InsertCase{"OtherDirectivesInTheRun",
                   "program Demo;\nuses {$IFDEFX}{$R x.res}{$IFOPT D+}cmem,{$ENDIF} Classes;",
                   "program Demo;\nuses {$IFDEFX}{$R x.res}{$IFOPT D+}cmem,{$ENDIF}" + kEntry + " Classes;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsesClauseTest, SourcesThatAreNotEdited) {
  struct Case {
    const char* name;
    std::string source;
    bool activate;
    UsesFinding finding;
  } cases[] = {
      {"unit", "unit Errantscribe;\r\ninterface\r\nuses SysUtils;", true, UsesFinding::NotAProgram},
      {"library", "library Helper;\r\nuses SysUtils;", true, UsesFinding::NotAProgram},
      {"package", "package Tools;\r\nrequires vcl50;", true, UsesFinding::NotAProgram},
      {"empty", "", true, UsesFinding::NotAProgram},
      {"only a comment", "{ program Demo; uses Forms; }", true, UsesFinding::NotAProgram},
      {"longer first word", "programX;\r\nuses Forms;", true, UsesFinding::NotAProgram},
      {"no uses clause", "program Tiny;\r\nbegin\r\nend.\r\n", true, UsesFinding::NoUsesClause},
      {"uses only in a string", "program T;\r\nconst S = 'uses';\r\nbegin end.", true, UsesFinding::NoUsesClause},
      {"already named, other case", "program X;\r\nuses\r\n  ERRANTSCRIBE,\r\n  Forms;", true, UsesFinding::AlreadySo},
      {"named with in clause", "program X;\r\nuses Errantscribe in 'E.pas';", true, UsesFinding::AlreadySo},
      {"off and not named", "program X;\r\nuses Forms; // Errantscribe", false, UsesFinding::AlreadySo},
      {"off, name only in a longer one", "program X;\r\nuses ErrantscribeExtras;", false, UsesFinding::AlreadySo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UsesEdit edit = PlanUsesEdit(c.source, c.activate);
    EXPECT_EQ(edit.finding, c.finding);
    EXPECT_EQ(ApplyUsesEdit(c.source, edit), c.source);
  }
}

// Logging on never puts the unit inside a conditional block, and a unit named only inside one
// does not count as logging on: the finding names the line of the block's opening directive,
// and nothing changes.
TEST(UsesClauseTest, ConditionalsThatStopLoggingOn) {
  struct Case {
    const char* name;
    std::string source;
    UsesFinding finding;
    std::size_t line;  // of the directive that opens the block in the way
  } cases[] = {
      {"uses clause inside a block",
       "program D;\r\n{$IFDEF FPC}\r\nuses cthreads, Classes;\r\n{$ELSE}\r\nuses Classes;\r\n{$ENDIF}",
       UsesFinding::NoPlaceOutsideConditional, 2},
      {"block holds the clause's end",
       "program D;\nuses\n  {$IFDEF DEBUG}FastMM4, SysUtils;{$ELSE}SysUtils;{$ENDIF}",
       UsesFinding::NoPlaceOutsideConditional, 3},
      {"block never closed", "program D;\ruses {$if defined(unix)}cthreads, Classes;", UsesFinding::NoPlaceOutsideConditional, 2},
      {"nested, only the inner one closed before the end",
       "program D;\nuses {$IFDEF A}{$IFDEF B}cthreads,{$ENDIF} Classes;{$ENDIF}",
       UsesFinding::NoPlaceOutsideConditional, 2},
      {"program and clause in different blocks",
       "{$IFDEF A}program D;{$ENDIF}\r\n{$IFDEF B}uses cthreads, Classes;{$ENDIF}",
       UsesFinding::NoPlaceOutsideConditional, 2},
      {"named only inside a block", "program D;\r\nuses\r\n  {$IFDEF LOG}Errantscribe,{$ENDIF}\r\n  Forms;",
       UsesFinding::NamedInConditional, 3},
      {"named only inside an else branch",
       "program D;\nuses {$ifndef NOLOG}Forms,{$else}Errantscribe,{$endif} SysUtils;",
       UsesFinding::NamedInConditional, 2},
      {"named inside by an earlier version",
       "program D;\r\nuses {$IFDEF DEBUG}FastMM4,\r\n  Errantscribe, FastMM4Messages,{$ENDIF} SysUtils;",
       UsesFinding::NamedInConditional, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UsesEdit edit = PlanUsesEdit(c.source, true);
    EXPECT_EQ(edit.finding, c.finding);
    EXPECT_EQ(edit.conditionalLine, c.line);
    EXPECT_EQ(c.source.substr(edit.conditionalAt, 2), "{$");
    EXPECT_EQ(ApplyUsesEdit(c.source, edit), c.source);
  }
  // Named both inside a block and outside: logging on agrees.
  EXPECT_EQ(PlanUsesEdit("program D;\nuses {$IFDEF A}Errantscribe,{$ENDIF} Forms, Errantscribe;", true).finding,
            UsesFinding::AlreadySo);
}

// The editor positions count characters before the boundary; the entry goes in right after
// the keyword, never between the CR and LF that follow it.
TEST(UsesClauseTest, InsertionPositionIsTheEndOfTheUsesKeyword) {
  const std::string source = "program Demo;\r\n\r\nuses\r\n  Forms;\r\n";
  const UsesEdit edit = PlanUsesEdit(source, true);
  EXPECT_EQ(edit.copyTo, 21u);  // "uses" occupies 17..20
}

TEST(UsesClauseTest, LineFeedOnlyTextsGetAnEntryWithTheirOwnLineBreak) {
  const std::string source = "program Demo;\n\nuses\n  Forms;\n";
  const UsesEdit insert = PlanUsesEdit(source, true, "\n");
  ASSERT_EQ(insert.finding, UsesFinding::InsertDue);
  const std::string inserted = ApplyUsesEdit(source, insert);
  EXPECT_EQ(inserted, "program Demo;\n\nuses\n  Errantscribe,\n  Forms;\n");
  EXPECT_EQ(ApplyUsesEdit(inserted, PlanUsesEdit(inserted, false, "\n")), source);
}

// Every prefix of a real source, each in a heap block of exactly its size so that the
// sanitizer sees a read past its end: whatever is planned stays inside the text.
TEST(UsesClauseTest, EveryPrefixOfASourcePlansAnEditInsideIt) {
  const std::string named = ApplyUsesEdit(kProject, PlanUsesEdit(kProject, true)) +
                            "{ unclosed (* 'text";
  for (std::size_t n = 0; n <= named.size(); ++n) {
    const std::unique_ptr<char[]> block(new char[n]);
    std::memcpy(block.get(), named.data(), n);
    const std::string_view prefix(block.get(), n);
    for (bool activate : {true, false}) {
      const UsesEdit edit = PlanUsesEdit(prefix, activate);
      EXPECT_LE(edit.copyTo, n);
      EXPECT_LE(edit.deleteTo, n);
    }
  }
}

}  // namespace
}  // namespace addin
