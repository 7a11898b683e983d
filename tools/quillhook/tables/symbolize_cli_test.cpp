// quillhook symbolize: a log annotated with the lines of its addresses, line by line as it
// comes, and the standard stream that failed named with the system's reason.
#include <gtest/gtest.h>

#include <string>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

// Its annotation itself is tested in symbolize_test.cpp.
const CliCase kSymbolizeCases[] = {
    {"SymbolizeWithoutTableIsTwo", Exe::Fresh, {"symbolize", "Demo.exe"}, 2, "", "has no line table"},
    {"SymbolizeInPatchedFileIsTwoAndSaysWhatHidesTheTable", Exe::Followed, {"symbolize", "Demo.exe"}, 2, "",
     "16 bytes of unknown data follow the line table, from file offset 0x14F6C to the end"},
    {"SymbolizeDamagedTableIsTwo", Exe::Damaged, {"symbolize", "Demo.exe"}, 2, "", "damaged line table"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kSymbolizeCases), CaseName);

// symbolize names the standard stream that failed and the system's reason for it.
TEST_F(QuillhookCli, SymbolizeTellsWhichStandardStreamFailedAndWhy) {
  Prepare(Exe::Appended);
  WriteBytes(dir_ / "log.txt", "at 0x44F40\n");
  const struct {
    const char* in;  // a file in the folder ("": the folder itself)
    const char* out;
    const char* errHas;
  } cases[] = {
      {"", "/dev/null", "quillhook: standard input: Is a directory\n"},
      {"log.txt", "/dev/full", "quillhook: standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = Quillhook(dir_, {"symbolize", "Demo.exe"});
    run.in = Stream::File((dir_ / c.in).string());
    run.out = Stream::File(c.out);
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 1) << c.in << " " << c.out << ": " << result;
    EXPECT_EQ(result.err, c.errHas) << c.in << " " << c.out;
  }
}

TEST_F(QuillhookCli, SymbolizeAnnotatesALog) {
  Prepare(Exe::Appended);
  const ProgramResult result = Run({"symbolize", "Demo.exe"},
                                   "Exception EDivByZero at 0001:00044F40\r\n"
                                   "  called from $00045130 and 0x10\r\n"
                                   "last line 0x45180 without line end");
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_EQ(result.out,
            "Exception EDivByZero at 0001:00044F40 (Unit1.pas:29)\r\n"
            "  called from $00045130 (Util.pas:11) and 0x10\r\n"
            "last line 0x45180 (Demo.dpr:5) without line end");
}

// symbolize at the end of a live pipe: each line must come out before the input ends.
TEST_F(QuillhookCli, SymbolizeAnswersEachLineBeforeInputEnds) {
  Prepare(Exe::Appended);
  ProgramRun run = Quillhook(dir_, {"symbolize", "Demo.exe"});
  run.timeout = std::chrono::seconds(60);  // a hang is the fault
  StartedProgram symbolize(run);
  symbolize.Write("at 0x44F40\n");
  // Read the first answer while our end of its input is still open.
  EXPECT_EQ(symbolize.ReadLine(), "at 0x44F40 (Unit1.pas:29)\n");
  const ProgramResult result = symbolize.Finish();
  EXPECT_EQ(result.exitCode, 0) << result;
}

}  // namespace
}  // namespace quillhook::test
