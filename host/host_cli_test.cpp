// quillhook-host as people run it: what its exit status says about a package that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/files.h"
#include "platform/testing/run_program.h"

namespace {

namespace fs = std::filesystem;
using platform::test::ProgramResult;
using platform::test::ProgramRun;
using platform::test::ReadBytes;
using platform::test::RunProgram;
using platform::test::Stream;
using platform::test::TempFolder;
using platform::test::WriteBytes;

// The host with package build 5 and its root folder in `root`, given `args`.
ProgramRun Host(const TempFolder& root, const std::vector<std::string>& args) {
  std::vector<std::string> argv{QUILLHOOK_HOST_BINARY, "--package-file", QUILLHOOK5_LIBRARY, "--root", root.path().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return ProgramRun(argv);
}

// A Register that could not write the default project options hands no notifier to the host:
// the run is an error (3), not a success, and the file stays as it was.
TEST(HostCli, RegisterThatFailedEndsTheRunWithThree) {
  TempFolder root;
  fs::create_directories(root.path() / "Bin");
  const std::string options = (root.path() / "Bin" / "DefProj.dof").string();
  const std::string original = "[Compiler]\r\nD=0\r\n[Linker]\r\nMapFile=0\r\n";
  WriteBytes(options, original);
  fs::permissions(options, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramResult result = RunProgram(Host(root, {"info"}));
  EXPECT_EQ(result.exitCode, 3) << result;
  EXPECT_NE(result.err.find("Register failed"), std::string::npos);
  EXPECT_NE(result.out.find("read-only"), std::string::npos) << "the package's box tells why";
  EXPECT_EQ(ReadBytes(options), original);
}

// A report that cannot reach standard output (a full disk, a closed descriptor) makes the run
// an error, though what it did stays done; help alike.
TEST(HostCli, ALostReportIsAnError) {
  const struct {
    const char* arguments;
    Stream out;
    const char* how;
  } cases[] = {{"info", Stream::File("/dev/full"), "full"},
               {"info", Stream::Closed(), "closed"},
               {"--help", Stream::File("/dev/full"), "full"}};
  for (const auto& c : cases) {
    TempFolder root;
    fs::create_directories(root.path() / "Bin");
    ProgramRun run = Host(root, {c.arguments});
    run.out = c.out;
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 3) << c.arguments << " " << c.how << ": " << result;
    EXPECT_NE(result.err.find("quillhook-host: error: standard output: "), std::string::npos)
        << c.arguments << " " << c.how << ": " << result.err;
    EXPECT_NE(result.err.find("its report was lost"), std::string::npos);
  }
}

// A map the package cannot use: the host names the warning the package showed and, from the map
// itself, the map, the line and what is wrong; a named pipe is listed as such, not as missing.
TEST(HostCli, MapProblemsAreReportedWithTheirMapAndReason) {
  TempFolder root;
  fs::create_directories(root.path() / "Bin");
  const std::string project = root.Path("P.dpr");
  WriteBytes(project, "program P;\r\n\r\nuses\r\n  SysUtils;\r\n\r\nbegin\r\nend.\r\n");
  const ProgramResult result =
      RunProgram(Host(root, {"--log", "on", "--compile", "printf MZ > P.exe && mkfifo P.map", "build", project}));
  const std::string& out = result.out;
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_NE(out.find("P.map  (not a regular file: a named pipe)"), std::string::npos) << out;
  // The package's own box: the warning's exact text, nothing about maps or lines added.
  EXPECT_NE(out.find("+-- warning box \"Warning.\"\n"
                     "  | The options \"Debug Information\" or \"Map File = Detailed\" are not active.\n"
                     "  | In the Debug of the exceptions, line numbersand unit names will not be visible.\n"
                     "  +-- [OK]\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("warning 0 shown: The options \"Debug Information\""), std::string::npos) << out;
  EXPECT_NE(out.find("P.map: cannot be opened: a named pipe, not a regular file"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(root.Path("P.exe")), "MZ");
}

// Logging on with no place for the unit outside a conditional block: the package leaves the
// source alone and shows a warning box; the host tells why from the source itself.
TEST(HostCli, NoPlaceOutsideAConditionalIsShownAndReported) {
  TempFolder root;
  fs::create_directories(root.path() / "Bin");
  const std::string project = root.Path("P.dpr");
  const std::string source = "program P;\r\n\r\n{$IFDEF FPC}\r\nuses cthreads, SysUtils;\r\n{$ENDIF}\r\nbegin\r\nend.\r\n";
  WriteBytes(project, source);
  const ProgramResult result = RunProgram(Host(root, {"--log", "on", "--compile", "true", "build", project}));
  const std::string& out = result.out;
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_NE(out.find("+-- warning box \"Warning.\"\n  | No place outside a conditional for Errantscribe: "),
            std::string::npos) << out;
  EXPECT_NE(out.find("  uses clause unchanged: no place outside a conditional for Errantscribe: where it may go in "
                     "the uses clause lies inside the conditional block opened on line 3"),
            std::string::npos) << out;
  EXPECT_EQ(ReadBytes(project), source);
}

// The scripted user, given on the command line, decides how the options dialog closes and so
// the exit status: a click on OK or Cancel keeps the result it set, an entry dialog takes the
// --entry answer or says that it was cancelled, an answer no entry dialog took is named on
// standard error, and a bad command line exits 64 as quillhook's, with the host's prefix.
TEST(HostCli, ScriptedUserClosesTheOptionsDialogAndGivesTheExitStatus) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<const char*> reports;
    bool readOnlyDefaults = false;  // P.dpr beside a registered, read-only Bin/DefProj.dof
    std::vector<const char*> errs = {};
  } cases[] = {
      {"enter", {"--press", "ok"}, 0, {"options dialog closed with OK\n"}},
      {"esc", {"--press", "cancel"}, 1, {"options dialog closed with Cancel\n", "  option set unchanged\n"}},
      {"a click on OK stays OK", {"--click", "OK", "--press", "cancel"}, 0, {"options dialog closed with OK\n"}},
      {"a click on Cancel stays Cancel", {"--click", "Cancel", "--press", "ok"}, 1, {"options dialog closed with Cancel\n"}},
      {"the entry dialog takes the answer",
       {"--click", "Add", "--entry", "EDemoError=it broke", "--press", "ok"},
       0,
       {"options dialog closed with OK\n", "+T0=EDemoError\n", "+M0=it broke\n", "option set committed"}},
      {"an entry dialog without an answer is cancelled, and says so",
       {"--click", "Add", "--press", "ok"},
       0,
       {"entry dialog cancelled 1 time: no --entry answer for it\n", "  option set unchanged\n"}},
      {"the registry key is written whole", {"--press", "ok"}, 0, {"  RootDir in HKEY_LOCAL_MACHINE\\Software\\"}},
      {"answers past the entry dialogs are named",
       {"--click", "Add", "--entry", "EDemoError=it broke", "--entry", "ELeft=over", "--entry", "EAlso=unused", "--press", "ok"},
       0,
       {"+T0=EDemoError\n"},
       false,
       {"quillhook-host: --entry answer 2 (ELeft=over) was not used: only 1 entry dialog was opened\n",
        "quillhook-host: --entry answer 3 (EAlso=unused) was not used: only 1 entry dialog was opened\n"}},
      {"an answer without an entry dialog is named",
       {"--entry", "ELeft=over", "--press", "cancel"},
       1,
       {"options dialog closed with Cancel\n"},
       false,
       {"quillhook-host: --entry answer 1 (ELeft=over) was not used: no entry dialogs were opened\n"}},
      {"a bad command line", {"--press", "maybe"}, 64, {}, false, {"quillhook-host: --press: maybe not in"}},
      {"an answer without a scripted user", {"--entry", "E=m"}, 64, {}},
      {"a default save that fails is an error, though OK closed the dialog",
       {"--project", "P.dpr", "--click", "Default", "--press", "ok"},
       3,
       {"options dialog closed with OK\n", "cannot be replaced: the file is read-only",
        "1 error shown while the dialog was open (above)\n", "  default project options unchanged\n"},
       true},
  };
  for (const auto& c : cases) {
    TempFolder root;
    fs::create_directories(root.path() / "Bin");
    if (c.readOnlyDefaults) {
      WriteBytes(root.Path("Bin/DefProj.dof"), "[Compiler]\r\nD=1\r\n[Linker]\r\nMapFile=3\r\n");
      fs::permissions(root.Path("Bin/DefProj.dof"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      WriteBytes(root.Path("P.dpr"), "program P;\r\nbegin\r\nend.\r\n");
    }
    std::vector<std::string> arguments{"options"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = Host(root, arguments);
    run.folder = root.path();
    const ProgramResult result = RunProgram(run);
    const std::string& out = result.out;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result;
    for (const char* report : c.reports) EXPECT_NE(out.find(report), std::string::npos) << c.name << "\n" << out;
    for (const char* err : c.errs) EXPECT_NE(result.err.find(err), std::string::npos) << c.name << "\n" << result.err;
    if (c.errs.empty()) {
      EXPECT_EQ(result.err.find("was not used"), std::string::npos) << c.name << "\n" << result.err;
    }
  }
}

// Nobody reading the report (`quillhook-host build ... | head -1` once head has its line) does not
// cut the run short: the uses clause is edited and the compile runs, and the lost report makes
// the run an error (3), not a death by SIGPIPE.
TEST(HostCli, AReaderThatLeftDoesNotCutTheRunShort) {
  TempFolder root;
  fs::create_directories(root.path() / "Bin");
  const std::string project = root.Path("P.dpr");
  WriteBytes(project, "program P;\r\n\r\nuses\r\n  SysUtils;\r\n\r\nbegin\r\nend.\r\n");
  ProgramRun run = Host(root, {"--log", "on", "--compile", "echo compiled > compiled.txt", "build", project});
  run.out = Stream::ReaderGone();
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.exitCode, 3) << result;
  EXPECT_NE(result.err.find("quillhook-host: error: standard output: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("the run is done, but its report was lost"), std::string::npos) << result.err;
  EXPECT_NE(ReadBytes(project).find("Errantscribe"), std::string::npos) << "the uses clause was not edited";
  EXPECT_EQ(ReadBytes(root.Path("compiled.txt")), "compiled\n") << "the compile did not run";
}

// The help names the package builds by the files this system has beside the host, not another
// system's.
TEST(HostCli, HelpNamesThisSystemsPackageFiles) {
  TempFolder root;
  const ProgramResult result = RunProgram(Host(root, {"--help"}));
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_NE(result.out.find("libQuillhook5.so, libQuillhook4.so, libQuillhook3.so"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(".dll"), std::string::npos) << result.out;
}

}  // namespace
