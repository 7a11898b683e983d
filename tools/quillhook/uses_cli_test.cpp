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

TEST_F(QuillhookCli, UsesErrorsNameTheFile) {
  const ProgramResult missing = Run({"uses", "on", "Gone.dpr"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Gone.dpr"), std::string::npos) << missing.err;
  const ProgramResult badState = Run({"uses", "maybe", "Demo.dpr"});
  EXPECT_EQ(badState.exitCode, 64);
}

}  // namespace
}  // namespace quillhook::test
