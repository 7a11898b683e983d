// The quillhook binary as build servers and people run it: the command line itself, and what
// every subcommand shares (lost reports, named pipes, control bytes in names). Each subcommand's
// own cases are in its <name>_cli_test.cpp, on the fixture of testing/cli_fixture.h.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

// Help anywhere, usage errors apart from the operations' codes.
const CliCase kCommandLineCases[] = {
    {"HelpListsSubcommands", Exe::Fresh, {"--help"}, 0, "symbolize", ""},
    {"SubcommandHelpGivesExitCodes", Exe::Fresh, {"lookup", "--help"}, 0, "Exit codes", ""},
    {"NoSubcommandIsUsageError", Exe::Fresh, {}, 64, "", "quillhook: A subcommand is required"},
    {"UnknownCommandWithHelpIsUsageError", Exe::Fresh, {"nosuch", "--help"}, 64, "", "no command named \"nosuch\""},
};

TEST_P(QuillhookCliCase, ExitCodeAndOutput) {
  const CliCase& c = GetParam();
  Prepare(c.exe);
  const ProgramResult result = Run(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result;
  EXPECT_NE(result.out.find(c.outHas), std::string::npos) << result.out;
  EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kCommandLineCases), CaseName);

// Reports that do not reach standard output are failures.
// Every command that succeeds fails (exit 1) when its report is lost, also to a reader that left
// early (`| head -1`), which is no death by SIGPIPE; a change it made stays made.
TEST_F(QuillhookCli, ReportsThatCannotBeWrittenAreFailures) {
  Prepare(Exe::Appended);
  WriteBytes(dir_ / "Demo.dof", "[Errantscribe]\r\nActivate=0\r\n");
  for (const Stream& lost : {Stream::File("/dev/full"), Stream::Closed(), Stream::ReaderGone()}) {
    const std::string how = lost.kind == Stream::Kind::Closed       ? "closed"
                            : lost.kind == Stream::Kind::ReaderGone ? "reader gone"
                                                                    : lost.path;
    WriteBytes(dir_ / "Demo.dpr", "program Demo;\r\nuses Forms;\r\nbegin end.\r\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", "Demo.exe"},
                                                 {"dump", "--json", "Demo.exe"},
                                                 {"lookup", "Demo.exe", "0x44F40"},
                                                 {"lookup", "--json", "Demo.exe", "0x44F40"},
                                                 {"symbolize", "Demo.exe"},
                                                 {"symbolize", "--json", "Demo.exe"},
                                                 {"verify", "Demo.exe", "--dll", "Tools.dpr"},
                                                 {"verify", "Demo.exe", "--dll", "Tools.dpr", "--json"},
                                                 {"options", "show", "Demo.dof"},
                                                 {"options", "show", "--json", "Demo.dof"},
                                                 {"uses", "on", "Demo.dpr"},
                                                 {"append", "Demo.exe"},
                                                 {"--help"}}) {
      ProgramRun run = Quillhook(dir_, args);
      run.out = lost;
      run.input = "Exception at 0001:00044F40\n";
      const ProgramResult result = RunProgram(run);
      EXPECT_EQ(result.exitCode, 1) << args[0] << " " << how << ": " << result;
      EXPECT_NE(result.err.find("standard output"), std::string::npos) << args[0] << " " << how << ": " << result;
    }
    EXPECT_NE(ReadBytes(dir_ / "Demo.dpr").find("Errantscribe"), std::string::npos) << "uses on was done";
  }
}

// Only regular files are read: a named pipe is refused at once instead of waited on.
TEST_F(QuillhookCli, NamedPipesAreRefusedNotWaitedOn) {
  ASSERT_EQ(mkfifo((dir_ / "Pipe.exe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_ / "Pipe.map").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* errHas;
  };
  const Case cases[] = {
      {{"append", "Pipe.exe"}, 1, "Pipe.exe: cannot be opened: a named pipe"},
      {{"dump", "Pipe.exe"}, 1, "Pipe.exe: cannot be opened: a named pipe"},
      {{"lookup", "Pipe.exe", "0x10"}, 2, "Pipe.exe: cannot be opened: a named pipe"},
      {{"symbolize", "Pipe.exe"}, 2, "Pipe.exe: cannot be opened: a named pipe"},
      {{"append", "Demo.exe", "--dll", "Pipe.dpr"}, 1, "Pipe.map: cannot be opened: a named pipe"},
  };
  for (const Case& c : cases) {
    ProgramRun run = Quillhook(dir_, c.args);
    run.timeout = std::chrono::seconds(60);  // a hang is the fault
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << ": " << result;
    EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
  }
}

// Names out of a map reach the terminal with their control bytes escaped.
TEST_F(QuillhookCli, ControlBytesInNamesAreEscaped) {
  std::string map = ReadBytes(dir_ / "Demo.map");
  const std::size_t unit = map.find("(Unit1.pas)");
  ASSERT_NE(unit, std::string::npos);
  map.replace(unit, 11, "(\x1b]0;pwned\x07Unit1.pas)");
  WriteBytes(dir_ / "Demo.map", map);
  ASSERT_EQ(Run({"append", "Demo.exe"}).exitCode, 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", "Demo.exe"},
                                               {"lookup", "Demo.exe", "0x44F40"},
                                               {"symbolize", "Demo.exe"}}) {
    const ProgramResult result = Run(args, "crash at 0001:00044F40\n");
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << args[0];
    EXPECT_NE(result.out.find("\\x1B]0;pwned\\x07Unit1.pas"), std::string::npos) << result.out;
  }
  // A file name from the command line, echoed by an error message.
  const ProgramResult missing = Run({"dump", "\x1b]0;pwned\x07.exe"});
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("\\x1B]0;pwned\\x07.exe"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace quillhook::test
