// quillhook options as build steps run it: its command line, a set, show and reset that keep
// the host's own sections, several build steps changing one file at once, and files other
// editors wrote (a UTF-8 byte-order mark). The option file itself is tested in options/.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

const CliCase kOptionsCases[] = {
    {"MissingFileIsUsageErrorWithPrefix", Exe::Fresh, {"options", "show"}, 64, "", "quillhook: file is required"},
    {"UnknownOptionsCommandWithHelpIsUsageError", Exe::Fresh, {"options", "nosuch", "--help"}, 64, "", "run 'quillhook options --help'"},
    {"OptionsHelpListsItsCommands", Exe::Fresh, {"options", "--help"}, 0, "reset", ""},
    {"OptionsShowOfMissingFileGivesDefaults", Exe::Fresh, {"options", "show", "None.dof"}, 0, "Activate = true (default)\n", "None.dof: no such file"},
    {"OptionsShowOfFolderIsOne", Exe::Fresh, {"options", "show", "."}, 1, "", "quillhook: .: cannot be opened: a folder, not a regular file"},
    {"OptionsSetOfFolderSaysItIsOne", Exe::Fresh, {"options", "set", ".", "Activate=0"}, 1, "", "quillhook: .: is a folder, not an option file"},
    {"OptionsResetOfFolderSaysItIsOne", Exe::Fresh, {"options", "reset", "."}, 1, "", "quillhook: .: is a folder, not an option file"},
    {"OptionsSetUnknownNameIsUsageError", Exe::Fresh, {"options", "set", "New.dof", "Nope=1"}, 64, "", "the names are Activate, "},
    {"OptionsSetIntoMissingFolderIsOne", Exe::Fresh, {"options", "set", "gone/New.dof", "Activate=0"}, 1, "", "quillhook: gone/New.dof: the folder gone/ does not exist"},
    {"OptionsSetUnignoreOfUnlistedTypeSaysSo", Exe::Fresh, {"options", "set", "New.dof", "--unignore", "ENope"}, 0, "", "quillhook: options set: --unignore ENope: not listed in New.dof"},
    {"OptionsSetRemoveDllOfUnlistedProjectSaysSo", Exe::Fresh, {"options", "set", "New.dof", "--dll", "A.dpr", "--remove-dll", "B.dpr"}, 0, "", "--remove-dll B.dpr: not listed"},
    {"OptionsSetWithMissingMessageFileIsOne", Exe::Fresh, {"options", "set", "New.dof", "--email-message-file", "None.txt"}, 1, "", "None.txt: no such file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kOptionsCases), CaseName);

TEST_F(QuillhookCli, OptionsSetShowAndResetKeepTheHostsSections) {
  const std::string host = "[Compiler]\r\nD=1\r\n\r\n[Linker]\r\nMapFile=3\r\n";
  WriteBytes(dir_ / "Demo.dof", host);
  WriteBytes(dir_ / "message.txt", "Hello,\n\nit broke.\n");
  const ProgramResult set = Run({"options", "set", "Demo.dof", "send email=on", "--ignore", "EAbort=stop\r\nnow",
                                 "--dll", "Tools.dpr", "--ignore", "EConvert", "--unignore", "eabort", "--dll",
                                 "TOOLS.DPR", "Errors Number=25", "--email-message-file", "message.txt"});
  ASSERT_EQ(set.exitCode, 0) << set;
  const std::string saved = ReadBytes(dir_ / "Demo.dof");
  EXPECT_EQ(saved.substr(0, host.size()), host);
  for (const char* line : {"\r\nSend Email=1\r\n", "\r\nErrors Number=25\r\n", "\r\nCount=1\r\nT0=EConvert\r\nM0=\r\n",
                           "\r\nDLL Count=1\r\nDLL0=Tools.dpr\r\n", "\r\nEMail Message Line Count=3\r\nLine0=Hello,\r\nLine1=\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;

  const ProgramResult json = Run({"options", "show", "Demo.dof", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_NE(json.out.find("\"Send Email\": true,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"Exceptions\": [\n    {\"Type\": \"EConvert\", \"Message\": \"\"}\n  ],"), std::string::npos);

  const ProgramResult bad = Run({"options", "set", "Demo.dof", "--dll", "More.dpr", "Activate=maybe"});
  EXPECT_EQ(bad.exitCode, 64);
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dof"), saved) << "a refused change wrote the file";

  ASSERT_EQ(Run({"options", "reset", "Demo.dof"}).exitCode, 0);
  const ProgramResult shown = Run({"options", "show", "Demo.dof"});
  EXPECT_NE(shown.out.find("Send Email = false\n"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("(default)"), std::string::npos) << "reset leaves keys out";
  EXPECT_EQ(ReadBytes(dir_ / "Demo.dof").substr(0, host.size()), host);
}

// On an empty folder, so that a test can see that nothing is left beside the option file.
class OptionsCli : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    ProgramRun run = Quillhook(dir_.path(), args);
    run.input = input;
    return RunProgram(run);
  }

  TempFolder dir_;
};

// Each writer loads, changes and saves the file; without a lock held from the load to the save
// the last replace drops the others' changes (most rounds lost one with three writers).
TEST_F(OptionsCli, ConcurrentSetsKeepEveryChange) {
  constexpr int kRounds = 8;
  constexpr int kWriters = 4;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(dir_ / "cc.dof", "[Compiler]\r\nA=1\r\n");
    std::vector<std::unique_ptr<StartedProgram>> writers;
    for (int w = 0; w < kWriters; ++w) {
      const std::string n = std::to_string(w);
      writers.push_back(std::make_unique<StartedProgram>(
          Quillhook(dir_.path(), {"options", "set", "cc.dof", "--ignore", "E" + n, "--dll", "P" + n + ".dpr"})));
    }
    for (auto& writer : writers) {
      const ProgramResult result = writer->Finish();
      ASSERT_EQ(result.exitCode, 0) << "round " << round << ": a writer failed: " << result;
    }
    const std::string text = ReadBytes(dir_ / "cc.dof");
    for (int w = 0; w < kWriters; ++w) {
      const std::string n = std::to_string(w);
      EXPECT_NE(text.find("=E" + n + "\r\n"), std::string::npos) << "round " << round << " lost E" << n << "\n" << text;
      EXPECT_NE(text.find("=P" + n + ".dpr\r\n"), std::string::npos) << "round " << round << " lost P" << n;
    }
    EXPECT_NE(text.find("[Compiler]\r\nA=1\r\n"), std::string::npos);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"cc.dof"}) << "nothing is left beside the file";
  }
}

// A file that starts with a byte-order mark: its own section is read (not the defaults), a set
// changes that section instead of adding a second one, and the mark stays.
TEST_F(OptionsCli, ByteOrderMarkIsSkippedOnReadAndKeptOnWrite) {
  const std::string bom = "\xEF\xBB\xBF";
  WriteBytes(dir_ / "bom.dof", bom + "[Errantscribe]\r\nActivate=0\r\nErrors Number=7\r\n");
  const ProgramResult shown = Run({"options", "show", "bom.dof"});
  ASSERT_EQ(shown.exitCode, 0) << shown;
  EXPECT_NE(shown.out.find("Errors Number = 7\n"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("Errors Number = 7 (default)"), std::string::npos) << shown.out;

  const ProgramResult set = Run({"options", "set", "bom.dof", "--dll", "Two.dpr"});
  ASSERT_EQ(set.exitCode, 0) << set;
  const std::string text = ReadBytes(dir_ / "bom.dof");
  EXPECT_EQ(text.rfind(bom + "[Errantscribe]\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find("[Errantscribe]", 1), text.rfind("[Errantscribe]")) << "one section only:\n" << text;
  EXPECT_NE(text.find("Errors Number=7\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("=Two.dpr\r\n"), std::string::npos) << text;
}

// The message's lines from a file or from standard input ("-"); a zero byte is refused with an
// error that names where it came from, and the option file is left alone.
TEST_F(OptionsCli, MessageFileFromStandardInputAndZeroBytesNamed) {
  const ProgramResult fromInput = Run({"options", "set", "m.dof", "--email-message-file", "-"}, "Hello,\r\nbye");
  ASSERT_EQ(fromInput.exitCode, 0) << fromInput;
  EXPECT_NE(ReadBytes(dir_ / "m.dof").find("Line Count=2\r\nLine0=Hello,\r\nLine1=bye\r\n"), std::string::npos)
      << ReadBytes(dir_ / "m.dof");

  const std::string before = ReadBytes(dir_ / "m.dof");
  WriteBytes(dir_ / "zero.txt", std::string("a\0b", 3));
  const ProgramResult zeroInFile = Run({"options", "set", "m.dof", "--email-message-file", "zero.txt"});
  EXPECT_EQ(zeroInFile.exitCode, 1) << zeroInFile;
  EXPECT_NE(zeroInFile.err.find("quillhook: zero.txt: holds a zero byte at offset 1"), std::string::npos) << zeroInFile.err;
  const ProgramResult zeroInInput =
      Run({"options", "set", "m.dof", "--email-message-file", "-"}, std::string("a\0", 2));
  EXPECT_EQ(zeroInInput.exitCode, 1) << zeroInInput;
  EXPECT_NE(zeroInInput.err.find("standard input: holds a zero byte"), std::string::npos) << zeroInInput.err;
  EXPECT_EQ(ReadBytes(dir_ / "m.dof"), before);
}

// A file of the user's named like a lock file beside the option file is neither changed nor
// deleted by a save (the lock puts nothing on the disk).
TEST_F(OptionsCli, UsersLockFileBesideTheOptionFileIsLeftAlone) {
  const std::string mine = "my notes\r\n\x01\xFF";
  WriteBytes(dir_ / "a.dof.lock", mine);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "a.dof", "Activate=0"},
                                               std::vector<std::string>{"set", "a.dof", "--dll", "B.dpr"},
                                               std::vector<std::string>{"reset", "a.dof"}}) {
    std::vector<std::string> words{"options"};
    words.insert(words.end(), args.begin(), args.end());
    const ProgramResult result = Run(words);
    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(ReadBytes(dir_ / "a.dof.lock"), mine) << args[0];
  }
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.dof", "a.dof.lock"}));
}

// While another process holds the file's lock, set says once that it waits, then finishes
// after the lock is released. The holder is flock(1), which takes the same flock(2) lock on
// the file that our saves take.
TEST_F(OptionsCli, SetWaitingForAnotherSaveSaysSoOnceAndFinishesAfterIt) {
  WriteBytes(dir_ / "m2.dof", "[Compiler]\r\nD=1\r\n");
  ProgramRun hold({"flock", "m2.dof", "sh", "-c", "echo held; read line"});
  hold.folder = dir_.path();
  StartedProgram holder(hold);
  ASSERT_EQ(holder.ReadLine(), "held\n");

  ProgramRun setRun = Quillhook(dir_.path(), {"options", "set", "m2.dof", "Activate=0"});
  setRun.errorIntoOutput = true;
  setRun.timeout = std::chrono::minutes(1);  // ends the wait should the message never come
  StartedProgram set(setRun);
  const std::string said = "quillhook: m2.dof: waiting for another save of this file to finish\n";
  EXPECT_EQ(set.ReadLine(), said);
  EXPECT_EQ(ReadBytes(dir_ / "m2.dof"), "[Compiler]\r\nD=1\r\n") << "saved while the lock was held";

  holder.Write("\n");
  EXPECT_EQ(holder.Finish().exitCode, 0);
  const ProgramResult result = set.Finish();
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_EQ(result.out, "") << "said more than once";
  EXPECT_NE(ReadBytes(dir_ / "m2.dof").find("\r\nActivate=0\r\n"), std::string::npos);

  // Without another holder, nothing is said.
  const ProgramResult alone = Run({"options", "set", "m2.dof", "Activate=1"});
  EXPECT_EQ(alone.exitCode, 0);
  EXPECT_EQ(alone.err, "");
}

// What the option file could not hold is refused before anything is written, naming where it
// came from; the file stays readable by show and set. Standard input is read no further than
// a message may hold.
TEST_F(OptionsCli, MoreThanTheFileMayHoldIsRefusedBeforeWriting) {
  std::string manyDlls = "[Errantscribe]\r\nDLL Count=100000\r\n";
  for (int i = 0; i < 100000; ++i) manyDlls += "DLL" + std::to_string(i) + "=P" + std::to_string(i) + ".dpr\r\n";
  std::string lines;
  for (int i = 0; i < 100001; ++i) lines += "line\n";
  const std::string big(16 * 1024 * 1024 + 1, 'x');
  WriteBytes(dir_ / "big.txt", big);
  const struct {
    const char* name;
    std::string file;  // m2.dof before
    std::vector<std::string> args;
    std::string input;
    const char* error;
  } cases[] = {
      {"100001 message lines from standard input", "", {"--email-message-file", "-"}, lines,
       "quillhook: standard input: too large for an e-mail message: more than the 100000 lines it may hold\n"},
      {"a message beyond the bytes from standard input", "", {"--email-message-file", "-"}, big + big,
       "quillhook: standard input: too large for an e-mail message: more than 16777216 bytes\n"},
      {"a message file beyond the bytes", "", {"--email-message-file", "big.txt"}, "",
       "quillhook: big.txt: too large for an e-mail message: more than 16777216 bytes\n"},
      {"a DLL list grown past what a list may hold", manyDlls, {"--dll", "One.dpr"}, "",
       "quillhook: m2.dof: [Errantscribe] DLL Count=100001 is more than the 100000 entries a list may hold\n"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir_ / "m2.dof", c.file);
    std::vector<std::string> args{"options", "set", "m2.dof"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = Run(args, c.input);
    EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result;
    EXPECT_EQ(result.err, c.error) << c.name;
    EXPECT_TRUE(ReadBytes(dir_ / "m2.dof") == c.file) << c.name << ": the file was written";
    EXPECT_EQ(Run({"options", "show", "m2.dof"}).exitCode, 0) << c.name;
  }
  // At the limit, the lines are taken and read back.
  lines.resize(lines.size() - 5);
  ASSERT_EQ(Run({"options", "set", "m2.dof", "--email-message-file", "-"}, lines).exitCode, 0);
  const ProgramResult shown = Run({"options", "show", "m2.dof"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("EMail Message Line Count = 100000"), std::string::npos);
}

// A negative list count loads as an empty list; show says what the file holds.
TEST_F(OptionsCli, ShowNotesANegativeCount) {
  WriteBytes(dir_ / "neg.dof", "[Errantscribe]\r\nCount=-2\r\nDLL Count=1\r\nDLL0=A.dpr\r\n");
  const ProgramResult shown = Run({"options", "show", "neg.dof"});
  ASSERT_EQ(shown.exitCode, 0) << shown;
  EXPECT_NE(shown.out.find("\nCount = 0 (the file holds -2, read as an empty list)\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\nDLL Count = 1\n"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace quillhook::test
