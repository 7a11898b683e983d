// quillhook append: what it reports and how it fails, and that a failed append leaves the
// executable as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

namespace fs = std::filesystem;

const CliCase kAppendCases[] = {
    {"AppendReportsWhatItWrote", Exe::Fresh, {"append", "Demo.exe", "--dll", "Tools.dpr"}, 0, "2 modules, 4 sections, 15 line entries", ""},
    {"AppendTwiceSaysSoAndSucceeds", Exe::Appended, {"append", "Demo.exe"}, 0, "already has a line table", ""},
    {"AppendWithoutExecutableNamesIt", Exe::Fresh, {"append", "Nope.exe"}, 1, "", "Nope.exe: no such file"},
    {"AppendWithMissingDllMapWarns", Exe::Fresh, {"append", "Demo.exe", "--dll", "Gone.dpr"}, 1, "", "warning 0: The options \"Debug Information\""},
    {"AppendNamesTheMapThatFailed", Exe::Fresh, {"append", "Demo.exe", "--dll", "Gone.dpr"}, 1, "", "Gone.map"},
    // Version 3 maps end at "Program entry point at"; read so, this map's resource list is garbage.
    {"AppendForVersion4EndsAtBoundResources", Exe::Fresh, {"append", "Demo.exe", "--host-version", "4"}, 0, "1 module, 3 sections, 12 line entries", ""},
    {"AppendForVersion3EndsAtEntryPoint", Exe::Fresh, {"append", "Demo.exe", "--host-version", "3"}, 1, "", "warning 2: Corrupted Map File"},
    {"AppendGivesTheMapLineOfAProblem", Exe::Fresh, {"append", "Demo.exe", "--host-version", "3"}, 1, "", "Demo.map:26: a line that is neither"},
    {"UnknownHostVersionIsUsageError", Exe::Fresh, {"append", "Demo.exe", "--host-version", "6"}, 64, "", "6"},
    {"EmptyHostVersionIsUsageError", Exe::Fresh, {"append", "Demo.exe", "--host-version", ""}, 64, "", "empty host version"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kAppendCases), CaseName);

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
  const ProgramResult result = Run({"append", "Demo.exe"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("Demo.exe: cannot open for writing: the file is read-only"), std::string::npos) << result.err;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), before);
}

// Past a file-size limit the append fails with a message and is cut back; the process is not
// killed half way through, which would leave half a table.
TEST_F(QuillhookCli, AppendUnderAFileSizeLimitFailsAndLeavesTheExecutableUnchanged) {
  const std::string before = ReadBytes(dir_ / "Demo.exe");
  ProgramRun append = Quillhook(dir_, {"append", "Demo.exe"});
  append.fileSizeLimit = 1024;
  const ProgramResult result = RunProgram(append);
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), before);

  // The uses-clause edit's replacement fails the same way and leaves no temporary file.
  const std::string program = "program Demo;\r\n\r\nuses\r\n  SysUtils;\r\n\r\nbegin\r\nend.\r\n";
  WriteBytes(dir_ / "Demo.dpr", program);
  const std::size_t entriesBefore = folder_.Entries().size();
  ProgramRun usesOn = Quillhook(dir_, {"uses", "on", "Demo.dpr"});
  usesOn.fileSizeLimit = 0;
  const ProgramResult uses = RunProgram(usesOn);
  EXPECT_EQ(uses.exitCode, 1) << uses;
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dpr"), program);
  EXPECT_EQ(folder_.Entries().size(), entriesBefore) << "a temporary file was left behind";
}

// The warning's own words keep their line break, as the IDE's box shows them; a name from
// outside (here a file name holding ESC) is still escaped in the same messages.
TEST_F(QuillhookCli, WarningKeepsItsLineBreakWhileNamesStayEscaped) {
  const std::string name = "empty\x1B[2J";
  WriteBytes(dir_ / (name + ".exe"), "MZ");
  WriteBytes(dir_ / (name + ".map"), "");
  const ProgramResult result = Run({"append", name + ".exe"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("quillhook: warning 0: The options \"Debug Information\" or \"Map File = Detailed\" are not "
                            "active.\nIn the Debug of the exceptions, line numbersand unit names will not be visible.\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("empty\\x1B[2J.map: "), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\x1B'), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("\\x0A"), std::string::npos) << result.err;
}

TEST_F(QuillhookCli, SecondAppendAddsNothing) {
  Prepare(Exe::Appended);
  const std::string once = ReadBytes(dir_ / "Demo.exe");
  EXPECT_EQ(Run({"append", "Demo.exe"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), once);
}

}  // namespace
}  // namespace quillhook::test
