// quillhook options as several build steps run it at once, and on files other editors wrote:
// concurrent changes of one file, a file that starts with a UTF-8 byte-order mark.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/files.h"

namespace {

using platform::test::ReadBytes;
using platform::test::ShellQuote;
using platform::test::TempFolder;
using platform::test::WriteBytes;

class OptionsCli : public ::testing::Test {
 protected:
  // Runs the shell command `script` in the folder, with $Q the quillhook binary; its exit code.
  int Shell(const std::string& script) {
    const std::string command = "cd " + ShellQuote(dir_.path().string()) + " && Q=" +
                                ShellQuote(QUILLHOOK_BINARY) + " && " + script;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    std::string script = "fail=0; ";
    for (int w = 0; w < kWriters; ++w)
      script += "{ \"$Q\" options set cc.dof --ignore E" + std::to_string(w) + " --dll P" + std::to_string(w) +
                ".dpr >/dev/null 2>&1 || echo x >>failed; } & ";
    script += "wait; [ ! -e failed ]";
    ASSERT_EQ(Shell(script), 0) << "round " << round << ": a writer failed";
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
  ASSERT_EQ(Shell("\"$Q\" options show bom.dof >shown.txt"), 0);
  const std::string shown = ReadBytes(dir_ / "shown.txt");
  EXPECT_NE(shown.find("Errors Number = 7\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Errors Number = 7 (default)"), std::string::npos) << shown;

  ASSERT_EQ(Shell("\"$Q\" options set bom.dof --dll Two.dpr 2>err.txt"), 0) << ReadBytes(dir_ / "err.txt");
  const std::string text = ReadBytes(dir_ / "bom.dof");
  EXPECT_EQ(text.rfind(bom + "[Errantscribe]\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find("[Errantscribe]", 1), text.rfind("[Errantscribe]")) << "one section only:\n" << text;
  EXPECT_NE(text.find("Errors Number=7\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("=Two.dpr\r\n"), std::string::npos) << text;
}

// The message's lines from a file or from standard input ("-"); a zero byte is refused with an
// error that names where it came from, and the option file is left alone.
TEST_F(OptionsCli, MessageFileFromStandardInputAndZeroBytesNamed) {
  ASSERT_EQ(Shell("printf 'Hello,\\r\\nbye' | \"$Q\" options set m.dof --email-message-file - 2>err.txt"), 0)
      << ReadBytes(dir_ / "err.txt");
  EXPECT_NE(ReadBytes(dir_ / "m.dof").find("Line Count=2\r\nLine0=Hello,\r\nLine1=bye\r\n"),
            std::string::npos)
      << ReadBytes(dir_ / "m.dof");

  const std::string before = ReadBytes(dir_ / "m.dof");
  WriteBytes(dir_ / "zero.txt", std::string("a\0b", 3));
  EXPECT_EQ(Shell("\"$Q\" options set m.dof --email-message-file zero.txt 2>err.txt"), 1);
  EXPECT_NE(ReadBytes(dir_ / "err.txt").find("quillhook: zero.txt: holds a zero byte at offset 1"), std::string::npos)
      << ReadBytes(dir_ / "err.txt");
  EXPECT_EQ(Shell("printf 'a\\000' | \"$Q\" options set m.dof --email-message-file - 2>err.txt"), 1);
  EXPECT_NE(ReadBytes(dir_ / "err.txt").find("standard input: holds a zero byte"), std::string::npos)
      << ReadBytes(dir_ / "err.txt");
  EXPECT_EQ(ReadBytes(dir_ / "m.dof"), before);
}

// A negative list count loads as an empty list; show says what the file holds.
TEST_F(OptionsCli, ShowNotesANegativeCount) {
  WriteBytes(dir_ / "neg.dof", "[Errantscribe]\r\nCount=-2\r\nDLL Count=1\r\nDLL0=A.dpr\r\n");
  ASSERT_EQ(Shell("\"$Q\" options show neg.dof >shown.txt"), 0);
  const std::string shown = ReadBytes(dir_ / "shown.txt");
  EXPECT_NE(shown.find("\nCount = 0 (the file holds -2, read as an empty list)\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nDLL Count = 1\n"), std::string::npos) << shown;
}

}  // namespace
