// The quillhook binary as build servers and people run it: exit codes and output of every
// subcommand on a small hand-written map (CR LF, the linker's layout) and a fake executable.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "linetable/testing/executable_headers.h"
#include "platform/testing/files.h"

namespace {

namespace fs = std::filesystem;

using platform::test::ReadBytes;
using platform::test::ShellQuote;
using platform::test::TempFolder;
using platform::test::WriteBytes;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// What the executable looks like before the command runs.
enum class Exe {
  Fresh,     // fake executable without a table, Demo.map and Tools.map beside it
  Appended,  // the same after `append Demo.exe --dll Tools.dpr`
  Damaged,   // appended, then its total-size field pointed far before the start of the file
};

class QuillhookCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* map : {"Demo.map", "Tools.map"}) {
      fs::copy_file(fs::path(QUILLHOOK_TESTDATA) / map, dir_ / map);
    }
    // Any bytes will do for the executable, as long as they do not end with the magic.
    WriteBytes(dir_ / "Demo.exe", "MZ" + std::string(300, '\x90'));
  }

  // Runs quillhook in the folder; `prefix` goes before the program in the shell command.
  Result Run(const std::vector<std::string>& args, const std::string& input = "", const std::string& prefix = "") {
    WriteBytes(dir_ / "stdin.txt", input);
    std::string command = "cd " + ShellQuote(dir_.string()) + " && " + prefix + ShellQuote(QUILLHOOK_BINARY);
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    command += " <stdin.txt >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadBytes(dir_ / "stdout.txt");
    result.err = ReadBytes(dir_ / "stderr.txt");
    return result;
  }

  void Prepare(Exe exe) {
    if (exe == Exe::Fresh) return;
    const Result appended = Run({"append", "Demo.exe", "--dll", "Tools.dpr"});
    ASSERT_EQ(appended.exitCode, 0) << appended.err;
    if (exe == Exe::Damaged) {
      std::string bytes = ReadBytes(dir_ / "Demo.exe");
      // Total size S is the u32 before the magic; make it claim more than the file holds.
      bytes[bytes.size() - 5] = '\x7F';
      WriteBytes(dir_ / "Demo.exe", bytes);
    }
  }

  TempFolder folder_;
  fs::path dir_ = folder_.path();
};

struct CliCase {
  const char* name;
  Exe exe;
  std::vector<std::string> args;
  int exitCode;
  std::string outHas;  // a piece standard output must hold ("" for no check)
  std::string errHas;  // a piece standard error must hold ("" for no check)
};

const CliCase kCases[] = {
    // The command line itself: help anywhere, usage errors apart from the operations' codes.
    {"HelpListsSubcommands", Exe::Fresh, {"--help"}, 0, "symbolize", ""},
    {"SubcommandHelpGivesExitCodes", Exe::Fresh, {"lookup", "--help"}, 0, "Exit codes", ""},
    {"NoSubcommandIsUsageError", Exe::Fresh, {}, 64, "", "quillhook: A subcommand is required"},
    {"MissingFileIsUsageErrorWithPrefix", Exe::Fresh, {"options", "show"}, 64, "", "quillhook: file is required"},
    {"UnknownHostVersionIsUsageError", Exe::Fresh, {"append", "Demo.exe", "--host-version", "6"}, 64, "", "6"},
    {"UnknownCommandWithHelpIsUsageError", Exe::Fresh, {"nosuch", "--help"}, 64, "", "no command named \"nosuch\""},
    {"UnknownOptionsCommandWithHelpIsUsageError", Exe::Fresh, {"options", "nosuch", "--help"}, 64, "", "run 'quillhook options --help'"},
    {"OptionsHelpListsItsCommands", Exe::Fresh, {"options", "--help"}, 0, "reset", ""},
    {"AddressInNoFormIsUsageError", Exe::Appended, {"lookup", "Demo.exe", "0001:zz"}, 64, "", "\"0001:zz\" is not an address"},

    // append
    {"AppendReportsWhatItWrote", Exe::Fresh, {"append", "Demo.exe", "--dll", "Tools.dpr"}, 0, "2 module(s), 4 section(s), 15 line entries", ""},
    {"AppendTwiceSaysSoAndSucceeds", Exe::Appended, {"append", "Demo.exe"}, 0, "already has a line table", ""},
    {"AppendWithoutExecutableNamesIt", Exe::Fresh, {"append", "Nope.exe"}, 1, "", "Nope.exe: no such file"},
    {"AppendWithMissingDllMapWarns", Exe::Fresh, {"append", "Demo.exe", "--dll", "Gone.dpr"}, 1, "", "warning 0: The options \"Debug Information\""},
    {"AppendNamesTheMapThatFailed", Exe::Fresh, {"append", "Demo.exe", "--dll", "Gone.dpr"}, 1, "", "Gone.map"},
    // Version 3 maps end at "Program entry point at"; read so, this map's resource list is garbage.
    {"AppendForVersion4EndsAtBoundResources", Exe::Fresh, {"append", "Demo.exe", "--host-version", "4"}, 0, "1 module(s), 3 section(s), 12 line entries", ""},
    {"AppendForVersion3EndsAtEntryPoint", Exe::Fresh, {"append", "Demo.exe", "--host-version", "3"}, 1, "", "warning 2: Corrupted Map File"},
    {"AppendGivesTheMapLineOfAProblem", Exe::Fresh, {"append", "Demo.exe", "--host-version", "3"}, 1, "", "Demo.map:26: a line that is neither"},
    {"EmptyHostVersionIsUsageError", Exe::Fresh, {"append", "Demo.exe", "--host-version", ""}, 64, "", "empty host version"},

    // dump
    {"DumpListsModulesAndSections", Exe::Appended, {"dump", "Demo.exe"}, 0, "  Util.pas at ", ""},
    {"DumpShowsRanges", Exe::Appended, {"dump", "Demo.exe"}, 0, "7 entries in 34 bytes, lines 20-36, addresses 00044F24-00045110", ""},
    {"DumpJsonForTools", Exe::Appended, {"dump", "Demo.exe", "--json"}, 0, "{\"name\":\"Tools.dpr\"", ""},
    {"DumpWithoutTableIsOne", Exe::Fresh, {"dump", "Demo.exe"}, 1, "", "Demo.exe: has no line table"},
    {"DumpOfMissingFileIsOne", Exe::Fresh, {"dump", "Nope.exe"}, 1, "", "Nope.exe"},
    {"DumpOfDamagedTableIsTwoWithOffset", Exe::Damaged, {"dump", "Demo.exe"}, 2, "", "Demo.exe: damaged line table: file offset "},

    // lookup: every address form, the first and last entry, a step back in lines, other modules
    {"LookupSegmentOffset", Exe::Appended, {"lookup", "Demo.exe", "0001:00044F40"}, 0, "0001:00044F40: Demo.dpr Unit1.pas:29\n", ""},
    {"LookupPascalHex", Exe::Appended, {"lookup", "Demo.exe", "$00044F56"}, 0, "$00044F56: Demo.dpr Unit1.pas:35\n", ""},
    {"LookupCHexBetweenEntries", Exe::Appended, {"lookup", "Demo.exe", "0x45115"}, 0, "0x45115: Demo.dpr Unit1.pas:20\n", ""},
    {"LookupPlainHexInFolderSection", Exe::Appended, {"lookup", "Demo.exe", "45130"}, 0, "45130: Demo.dpr Util.pas:11\n", ""},
    {"LookupInDllModule", Exe::Appended, {"lookup", "Demo.exe", "--module", "tools.DPR", "0x1022"}, 0, "0x1022: Tools.dpr Helpers.pas:43\n", ""},
    {"LookupBelowFirstEntryIsOne", Exe::Appended, {"lookup", "Demo.exe", "0x44F40", "0x10"}, 1, "0x10: no line information in Demo.dpr\n", ""},
    {"LookupUnknownModuleIsTwo", Exe::Appended, {"lookup", "Demo.exe", "--module", "Nope.dpr", "0x10"}, 2, "", "no module \"Nope.dpr\"; it has Demo.dpr, Tools.dpr"},
    {"LookupWithoutTableIsTwo", Exe::Fresh, {"lookup", "Demo.exe", "0x44F40"}, 2, "", "has no line table"},
    {"NoTableNamesTheMagicLookedFor", Exe::Fresh, {"lookup", "Demo.exe", "0x44F40"}, 2, "",
     "quillhook: Demo.exe: has no line table (it does not end with the magic 0x0004C27B)\n"},
    {"LookupDamagedTableIsTwo", Exe::Damaged, {"lookup", "Demo.exe", "0x44F40"}, 2, "", "damaged line table"},

    // options (the option file itself is tested in options/)
    {"OptionsShowOfMissingFileGivesDefaults", Exe::Fresh, {"options", "show", "None.dof"}, 0, "Activate = true (default)\n", "None.dof: no such file"},
    {"OptionsShowOfFolderIsOne", Exe::Fresh, {"options", "show", "."}, 1, "", "quillhook: .: "},
    {"OptionsSetUnknownNameIsUsageError", Exe::Fresh, {"options", "set", "New.dof", "Nope=1"}, 64, "", "the names are Activate, "},
    {"OptionsSetIntoMissingFolderIsOne", Exe::Fresh, {"options", "set", "gone/New.dof", "Activate=0"}, 1, "", "gone/New.dof"},
    {"OptionsSetUnignoreOfUnlistedTypeSaysSo", Exe::Fresh, {"options", "set", "New.dof", "--unignore", "ENope"}, 0, "", "quillhook: options set: --unignore ENope: not listed in New.dof"},
    {"OptionsSetRemoveDllOfUnlistedProjectSaysSo", Exe::Fresh, {"options", "set", "New.dof", "--dll", "A.dpr", "--remove-dll", "B.dpr"}, 0, "", "--remove-dll B.dpr: not listed"},
    {"OptionsSetWithMissingMessageFileIsOne", Exe::Fresh, {"options", "set", "New.dof", "--email-message-file", "None.txt"}, 1, "", "None.txt: no such file"},

    // symbolize (its annotation itself is tested in symbolize_test.cpp)
    {"SymbolizeWithoutTableIsTwo", Exe::Fresh, {"symbolize", "Demo.exe"}, 2, "", "has no line table"},
    {"SymbolizeDamagedTableIsTwo", Exe::Damaged, {"symbolize", "Demo.exe"}, 2, "", "damaged line table"},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class QuillhookCliCase : public QuillhookCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(QuillhookCliCase, ExitCodeAndOutput) {
  const CliCase& c = GetParam();
  Prepare(c.exe);
  const Result result = Run(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << "stdout:\n" << result.out << "stderr:\n" << result.err;
  EXPECT_NE(result.out.find(c.outHas), std::string::npos) << result.out;
  EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuillhookCli, FailedAppendLeavesExecutableUnchanged) {
  const std::string before = ReadBytes(dir_ / "Demo.exe");
  fs::remove(dir_ / "Tools.map");
  EXPECT_EQ(Run({"append", "Demo.exe", "--dll", "Tools.dpr"}).exitCode, 1);
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), before);
}

// A read-only executable is refused by its mode, as option files and programs are, even for
// root (whom the system's own access check lets through).
TEST_F(QuillhookCli, ReadOnlyExecutableIsRefusedEvenForRoot) {
  const std::string before = ReadBytes(dir_ / "Demo.exe");
  fs::permissions(dir_ / "Demo.exe", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Result result = Run({"append", "Demo.exe"});
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.err.find("Demo.exe: cannot open for writing: the file is read-only"), std::string::npos) << result.err;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), before);
}

// Past a file-size limit the append fails with a message and is cut back; the process is not
// killed half way through, which would leave half a table.
TEST_F(QuillhookCli, AppendUnderAFileSizeLimitFailsAndLeavesTheExecutableUnchanged) {
  const std::string before = ReadBytes(dir_ / "Demo.exe");
  const Result result = Run({"append", "Demo.exe"}, "", "ulimit -f 2; ");
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), before);

  // The uses-clause edit's replacement fails the same way and leaves no temporary file.
  const std::string program = "program Demo;\r\n\r\nuses\r\n  SysUtils;\r\n\r\nbegin\r\nend.\r\n";
  WriteBytes(dir_ / "Demo.dpr", program);
  const auto entries = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++n;
    return n;
  };
  const std::size_t entriesBefore = entries();
  const Result uses = Run({"uses", "on", "Demo.dpr"}, "", "ulimit -f 0; ");
  EXPECT_EQ(uses.exitCode, 1) << uses.err;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dpr"), program);
  EXPECT_EQ(entries(), entriesBefore) << "a temporary file was left behind";
}

// Reports that do not reach standard output are failures.
// Every command that succeeds fails when its report is lost; a change it made stays made.
TEST_F(QuillhookCli, ReportsThatCannotBeWrittenAreFailures) {
  Prepare(Exe::Appended);
  WriteBytes(dir_ / "Demo.dof", "[Errantscribe]\r\nActivate=0\r\n");
  for (const char* redirect : {">/dev/full", ">&-"}) {
    WriteBytes(dir_ / "Demo.dpr", "program Demo;\r\nuses Forms;\r\nbegin end.\r\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", "Demo.exe"},
                                                 {"dump", "--json", "Demo.exe"},
                                                 {"lookup", "Demo.exe", "0x44F40"},
                                                 {"options", "show", "Demo.dof"},
                                                 {"options", "show", "--json", "Demo.dof"},
                                                 {"uses", "on", "Demo.dpr"},
                                                 {"append", "Demo.exe"},
                                                 {"--help"}}) {
      std::string command = "cd " + ShellQuote(dir_.string()) + " && " + ShellQuote(QUILLHOOK_BINARY);
      for (const std::string& arg : args) command += " " + ShellQuote(arg);
      command += std::string(" ") + redirect + " 2>stderr.txt";
      const int status = std::system(command.c_str());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args[0] << " " << redirect;
      EXPECT_NE(ReadBytes(dir_ / "stderr.txt").find("standard output"), std::string::npos) << args[0] << " " << redirect;
    }
    EXPECT_NE(ReadBytes(dir_ / "Demo.dpr").find("Errantscribe"), std::string::npos) << "uses on was done";
  }
}

// symbolize names the standard stream that failed and the system's reason for it.
TEST_F(QuillhookCli, SymbolizeTellsWhichStandardStreamFailedAndWhy) {
  Prepare(Exe::Appended);
  WriteBytes(dir_ / "log.txt", "at 0x44F40\n");
  const struct {
    const char* redirects;
    const char* errHas;
  } cases[] = {
      {"<. >/dev/null", "quillhook: standard input: Is a directory\n"},
      {"<log.txt >/dev/full", "quillhook: standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    const std::string command = "cd " + ShellQuote(dir_.string()) + " && " + ShellQuote(QUILLHOOK_BINARY) +
                                " symbolize Demo.exe " + c.redirects + " 2>stderr.txt";
    const int status = std::system(command.c_str());
    const std::string err = ReadBytes(dir_ / "stderr.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.redirects << ": " << err;
    EXPECT_EQ(err, c.errHas) << c.redirects;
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
    // `timeout` only ends a hang, which is the fault; it measures nothing.
    const Result result = Run(c.args, "", "exec timeout 60 ");
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << ": " << result.err;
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
    const Result result = Run(args, "crash at 0001:00044F40\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << args[0];
    EXPECT_NE(result.out.find("\\x1B]0;pwned\\x07Unit1.pas"), std::string::npos) << result.out;
  }
  // A file name from the command line, echoed by an error message.
  const Result missing = Run({"dump", "\x1b]0;pwned\x07.exe"});
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("\\x1B]0;pwned\\x07.exe"), std::string::npos) << missing.err;
}

TEST_F(QuillhookCli, SecondAppendAddsNothing) {
  Prepare(Exe::Appended);
  const std::string once = ReadBytes(dir_ / "Demo.exe");
  EXPECT_EQ(Run({"append", "Demo.exe"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), once);
}

TEST_F(QuillhookCli, SymbolizeAnnotatesALog) {
  Prepare(Exe::Appended);
  const Result result = Run({"symbolize", "Demo.exe"},
                            "Exception EDivByZero at 0001:00044F40\r\n"
                            "  called from $00045130 and 0x10\r\n"
                            "last line 0x45180 without line end");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "Exception EDivByZero at 0001:00044F40 (Unit1.pas:29)\r\n"
            "  called from $00045130 (Util.pas:11) and 0x10\r\n"
            "last line 0x45180 (Demo.dpr:5) without line end");
}

// symbolize at the end of a live pipe: each line must come out before the input ends.
TEST_F(QuillhookCli, SymbolizeAnswersEachLineBeforeInputEnds) {
  Prepare(Exe::Appended);
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    const std::string exe = (dir_ / "Demo.exe").string();
    execl(QUILLHOOK_BINARY, "quillhook", "symbolize", exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  const std::string first = "at 0x44F40\n";
  ASSERT_EQ(write(toChild[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));

  // Read the first answer while our end of its input is still open. The wait only guards
  // against a hang; it measures nothing.
  std::string answer;
  char c = 0;
  pollfd ready{fromChild[0], POLLIN, 0};
  while (answer.empty() || answer.back() != '\n') {
    if (poll(&ready, 1, 20000) != 1 || read(fromChild[0], &c, 1) != 1) break;
    answer += c;
  }
  close(toChild[1]);
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(answer, "at 0x44F40 (Unit1.pas:29)\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// uses on|off: a sequence of runs on one program file, each saying what it did; the last one
// must give back the original bytes.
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
    const Result result = Run(step.args);
    EXPECT_EQ(result.exitCode, step.exitCode) << step.args[1] << " " << step.args[2] << ": " << result.err;
    EXPECT_NE(result.out.find(step.outHas), std::string::npos) << result.out;
  }
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dpr"), original);
}

TEST_F(QuillhookCli, UsesErrorsNameTheFile) {
  const Result missing = Run({"uses", "on", "Gone.dpr"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Gone.dpr"), std::string::npos) << missing.err;
  const Result badState = Run({"uses", "maybe", "Demo.dpr"});
  EXPECT_EQ(badState.exitCode, 64);
}

TEST_F(QuillhookCli, OptionsSetShowAndResetKeepTheHostsSections) {
  const std::string host = "[Compiler]\r\nD=1\r\n\r\n[Linker]\r\nMapFile=3\r\n";
  WriteBytes(dir_ / "Demo.dof", host);
  WriteBytes(dir_ / "message.txt", "Hello,\n\nit broke.\n");
  const Result set = Run({"options", "set", "Demo.dof", "send email=on", "--ignore", "EAbort=stop\r\nnow",
                          "--dll", "Tools.dpr", "--ignore", "EConvert", "--unignore", "eabort", "--dll",
                          "TOOLS.DPR", "Errors Number=25", "--email-message-file", "message.txt"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const std::string saved = ReadBytes(dir_ / "Demo.dof");
  EXPECT_EQ(saved.substr(0, host.size()), host);
  for (const char* line : {"\r\nSend Email=1\r\n", "\r\nErrors Number=25\r\n", "\r\nCount=1\r\nT0=EConvert\r\nM0=\r\n",
                           "\r\nDLL Count=1\r\nDLL0=Tools.dpr\r\n", "\r\nEMail Message Line Count=3\r\nLine0=Hello,\r\nLine1=\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;

  const Result json = Run({"options", "show", "Demo.dof", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_NE(json.out.find("\"Send Email\": true,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"Exceptions\": [\n    {\"Type\": \"EConvert\", \"Message\": \"\"}\n  ],"), std::string::npos);

  const Result bad = Run({"options", "set", "Demo.dof", "--dll", "More.dpr", "Activate=maybe"});
  EXPECT_EQ(bad.exitCode, 64);
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dof"), saved) << "a refused change wrote the file";

  ASSERT_EQ(Run({"options", "reset", "Demo.dof"}).exitCode, 0);
  const Result shown = Run({"options", "show", "Demo.dof"});
  EXPECT_NE(shown.out.find("Send Email = false\n"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("(default)"), std::string::npos) << "reset leaves keys out";
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dof").substr(0, host.size()), host);
}

// verify after `append Demo.exe --dll Tools.dpr`, with one thing changed since: the exit code a
// build server acts on and the first difference, named on both sides.
struct VerifyCase {
  const char* name;
  const char* file;     // the file to change ("" for none)
  std::string from;     // replaced by `to` in it; for Demo.exe, "TWICE" appends its table again
  std::string to;
  std::vector<std::string> args;
  int exitCode;
  std::string errHas;
};

const VerifyCase kVerifyCases[] = {
    {"FreshIsZero", "", "", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 0, ""},
    {"StaleByOneLineNamesBothSides", "Demo.map", "    29 0001:00044F40", "    30 0001:00044F40",
     {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "stale line table: module Demo.dpr, unit Unit1.pas, entry 2: the table has line 29 at 00044F40, the maps give line 30 at 00044F40"},
    {"StaleByOneAddress", "Demo.map", "0001:00045130", "0001:00045132", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "unit Util.pas, entry 2: the table has line 11 at 00045130, the maps give line 11 at 00045132"},
    {"DllMapChanged", "Tools.map", "    43 0001:00001022", "    44 0001:00001022", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "module Tools.dpr, unit Helpers.pas, entry 3: the table has line 43 at 00001022, the maps give line 44"},
    {"DllLeftOutIsStale", "", "", "", {"verify", "Demo.exe"}, 1, "the table has module Tools.dpr, the maps give no module"},
    {"MissingMapIsOne", "Tools.map", "", "", {"verify", "Demo.exe", "--dll", "Gone.dpr"}, 1, "cannot build the table to compare with: Gone.map"},
    {"NoTableIsOne", "Demo.exe", "FRESH", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1, "Demo.exe: has no line table"},
    {"DamagedIsTwoWithOffset", "Demo.exe", "DAMAGE", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 2,
     "Demo.exe: damaged line table: file offset "},
    {"TwoTablesIsTwo", "Demo.exe", "TWICE", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 2,
     "two line tables: another one ends at file offset "},
    {"UnknownHostVersionIsUsage", "", "", "", {"verify", "Demo.exe", "--host-version", "2"}, 64, ""},
    {"MissingExecutableIsOne", "", "", "", {"verify", "Nope.exe"}, 1, "Nope.exe"},
};

void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.name; }

class QuillhookVerifyCase : public QuillhookCli, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(QuillhookVerifyCase, ExitCodeAndFirstDifference) {
  const VerifyCase& c = GetParam();
  Prepare(Exe::Appended);
  const std::string original = "MZ" + std::string(300, '\x90');
  const std::string file = c.file;
  if (file == "Demo.exe") {
    const std::string tabled = ReadBytes(dir_ / "Demo.exe");
    if (c.from == "FRESH") WriteBytes(dir_ / "Demo.exe", original);
    if (c.from == "TWICE") WriteBytes(dir_ / "Demo.exe", tabled + tabled.substr(original.size()));
    if (c.from == "DAMAGE") Prepare(Exe::Damaged);
  } else if (!file.empty() && !c.from.empty()) {
    std::string text = ReadBytes(dir_ / file);
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from << " is not in " << file;
    WriteBytes(dir_ / file, text.replace(at, c.from.size(), c.to));
  }
  const Result result = Run(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << "stdout:\n" << result.out << "stderr:\n" << result.err;
  EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Verify, QuillhookVerifyCase, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuillhookCli, VerifyJsonGivesTheDifferenceAsFields) {
  Prepare(Exe::Appended);
  std::string map = ReadBytes(dir_ / "Demo.map");
  map.replace(map.find("     7 0001:000451A0"), 20, "     8 0001:000451A0");
  WriteBytes(dir_ / "Demo.map", map);
  const Result result = Run({"verify", "Demo.exe", "--dll", "Tools.dpr", "--json"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "{\"file\":\"Demo.exe\",\"result\":\"stale\",\"maps\":[\"Demo.map\",\"Tools.map\"],"
            "\"difference\":{\"module\":0,\"section\":2,\"entry\":2,"
            "\"table\":{\"module\":\"Demo.dpr\",\"unit\":\"Demo.dpr\",\"line\":7,\"address\":283040},"
            "\"maps\":{\"module\":\"Demo.dpr\",\"unit\":\"Demo.dpr\",\"line\":8,\"address\":283040}}}\n");
}

// Demo.exe as a PE program whose code section is the map's .text (0x45200 bytes): an address
// past it, or an exception code, is no code address and gets no line; inside, lookups as before.
TEST_F(QuillhookCli, AddressesOutsideTheCodeSectionGetNoLine) {
  const std::vector<unsigned char> pe = linetable::test::MakePe({{linetable::test::kPeCode, 0x45200, 0x45200}});
  WriteBytes(dir_ / "Demo.exe", std::string(pe.begin(), pe.end()));
  Prepare(Exe::Appended);
  const Result lookup = Run({"lookup", "Demo.exe", "0x44F40", "0x45200", "0xFFFFFFFF"});
  EXPECT_EQ(lookup.exitCode, 1);
  EXPECT_EQ(lookup.out,
            "0x44F40: Demo.dpr Unit1.pas:29\n"
            "0x45200: no line information in Demo.dpr: outside its code section (00000000-000451FF)\n"
            "0xFFFFFFFF: no line information in Demo.dpr: outside its code section (00000000-000451FF)\n");
  const Result symbolized = Run({"symbolize", "Demo.exe"}, "Exception $C0000094 at 0001:00044F56\n");
  EXPECT_EQ(symbolized.exitCode, 0) << symbolized.err;
  EXPECT_EQ(symbolized.out, "Exception $C0000094 at 0001:00044F56 (Unit1.pas:35)\n");
  // Without a Tools.dll beside it, the DLL project's module keeps the nearest line below.
  EXPECT_EQ(Run({"lookup", "Demo.exe", "--module", "Tools.dpr", "0xFFFFFFFF"}).out, "0xFFFFFFFF: Tools.dpr Helpers.pas:43\n");
  const std::vector<unsigned char> dll = linetable::test::MakePe({{linetable::test::kPeCode, 0x1100, 0x1200}});
  WriteBytes(dir_ / "Tools.dll", std::string(dll.begin(), dll.end()));
  EXPECT_EQ(Run({"lookup", "Demo.exe", "--module", "Tools.dpr", "0xFFFFFFFF"}).out,
            "0xFFFFFFFF: no line information in Tools.dpr: outside its code section (00000000-000010FF)\n");
}

}  // namespace
