// quillhook uses on|off: the uses-clause edit of a program file in place, each run saying what
// it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

// A sequence of runs on one program file; the last one must give back the original bytes.
TEST_F(QuillhookCli, UsesEditsTheProgramInPlaceAndSaysWhat) {
  const std::string original =
      "{ Licence header }\r\nprogram Demo;\r\n\r\nuses\r\n  SysUtils, Unit1;\r\n\r\nbegin\r\nend.\r\n";
  WriteBytes(dir_ / "Demo.dpr", original);
  WriteBytes(dir_ / "Unit1.pas", "unit Unit1;\r\ninterface\r\nuses SysUtils;\r\nimplementation\r\nend.\r\n");
  struct Step {
    std::vector<std::string> args;
    int exitCode;
    std::string outHas;
  };
  const Step steps[] = {
      {{"uses", "on", "Demo.dpr"}, 0, "Demo.dpr: inserted Errantscribe"},
      {{"uses", "on", "Demo.dpr"}, 0, "already agrees"},
      {{"uses", "off", "Demo.dpr"}, 0, "Demo.dpr: removed Errantscribe"},
      {{"uses", "off", "Demo.dpr"}, 0, "already agrees"},
      {{"uses", "on", "Unit1.pas"}, 0, "not a program source"},
  };
  for (const Step& step : steps) {
    const ProgramResult result = Run(step.args);
    EXPECT_EQ(result.exitCode, step.exitCode) << step.args[1] << " " << step.args[2] << ": " << result;
    EXPECT_NE(result.out.find(step.outHas), std::string::npos) << result.out;
  }
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dpr"), original);
}

// Where the clause cannot be made to agree, the file stays as it was and exit 1 says so, with
// the reason and the line of the conditional block in the way on standard error.
TEST_F(QuillhookCli, UsesFailsWhereTheClauseCannotAgree) {
  struct Case {
    const char* name;
    std::string source;
    const char* state;
    std::string errHas;
  } cases[] = {
      {"clause inside a block", "program A;\r\n{$IFDEF FPC}\r\nuses cthreads, Classes;\r\n{$ENDIF}\r\n", "on",
       "A.dpr: no place outside a conditional for Errantscribe: where it may go in the uses clause lies inside "
       "the conditional block opened on line 2"},
      {"named only in a block", "program A;\nuses\n  {$IFDEF LOG}Errantscribe,{$ENDIF} Forms;\n", "on",
       "A.dpr: Errantscribe is named only inside the conditional block opened on line 3"},
      {"unsafe removal", "program A;\r\nuses Forms, {log} Errantscribe;\r\n", "off",
       "A.dpr: Errantscribe is named in a form that cannot be removed safely; nothing changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir_ / "A.dpr", c.source);
    const ProgramResult result = Run({"uses", c.state, "A.dpr"});
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "A.dpr"), c.source);
  }
}

TEST_F(QuillhookCli, UsesErrorsNameTheFile) {
  const ProgramResult missing = Run({"uses", "on", "Gone.dpr"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Gone.dpr"), std::string::npos) << missing.err;
  const ProgramResult badState = Run({"uses", "maybe", "Demo.dpr"});
  EXPECT_EQ(badState.exitCode, 64);
}

}  // namespace
}  // namespace quillhook::test
