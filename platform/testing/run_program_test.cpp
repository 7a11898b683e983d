// The tests' way of running a program, on the shell and cat: what it hands the program and what
// it brings back, including the ends that are faults (a signal, a hang).
#include "platform/testing/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/testing/files.h"

namespace platform::test {
namespace {

ProgramRun Shell(const std::string& script) { return ProgramRun({"sh", "-c", script}); }

TEST(RunProgram, GivesExitCodeAndEachStreamApart) {
  const ProgramResult result = RunProgram(Shell("printf out; printf err >&2; exit 3"));
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, "out");
  EXPECT_EQ(result.err, "err");

  ProgramRun together = Shell("printf 1; printf 2 >&2; printf 3");
  together.errorIntoOutput = true;
  EXPECT_EQ(RunProgram(together).out, "123");
}

// More than a pipe holds, both ways at once: neither side may wait on the other.
TEST(RunProgram, FeedsInputWhileItReadsOutput) {
  ProgramRun run({"cat"});
  for (int i = 0; i < 100000; ++i) run.input += "line " + std::to_string(i) + "\n";
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, run.input);
  EXPECT_EQ(RunProgram(ProgramRun({"cat"})).out, "") << "no input is an input that ends at once";
}

TEST(RunProgram, RunsInTheFolderWithTheAddedVariables) {
  TempFolder folder;
  ProgramRun run = Shell("pwd; echo \"$QH_ADDED\"; echo \"${HOME:+home}\"");
  run.folder = folder.path();
  run.environment = {"QH_ADDED=a b"};
  EXPECT_EQ(RunProgram(run).out,
            std::filesystem::canonical(folder.path()).string() + "\na b\nhome\n");
}

TEST(RunProgram, StreamsGoToFilesOrAreClosed) {
  TempFolder folder;
  WriteBytes(folder / "in.txt", "from a file");
  ProgramRun run({"cat"});
  run.in = Stream::File(folder / "in.txt");
  run.out = Stream::File(folder / "out.txt");
  EXPECT_EQ(RunProgram(run).exitCode, 0);
  EXPECT_EQ(ReadBytes(folder / "out.txt"), "from a file");

  ProgramRun closed = Shell("echo x 2>/dev/null || echo 'output closed' >&2");
  closed.out = Stream::Closed();
  EXPECT_EQ(RunProgram(closed).err, "output closed\n");
}

// A signal and a hang come back as such, not as exit codes; a missing program as the shell's 127.
TEST(RunProgram, TellsHowItEnded) {
  const ProgramResult killed = RunProgram(Shell("kill -TERM $$"));
  EXPECT_EQ(killed.exitCode, -1);
  EXPECT_EQ(killed.signal, SIGTERM);
  EXPECT_FALSE(killed.timedOut);

  ProgramRun hang = Shell("sleep 30");
  hang.timeout = std::chrono::milliseconds(200);
  const ProgramResult hung = RunProgram(hang);
  EXPECT_TRUE(hung.timedOut);
  EXPECT_EQ(hung.signal, SIGKILL);

  // The limit holds for root too; the shell keeps SIGXFSZ's default, which ends it.
  TempFolder folder;
  ProgramRun big = Shell("printf 12345 > big.txt");
  big.folder = folder.path();
  big.fileSizeLimit = 2;
  EXPECT_EQ(RunProgram(big).signal, SIGXFSZ);
  EXPECT_EQ(ReadBytes(folder / "big.txt"), "12");

  EXPECT_EQ(RunProgram(ProgramRun({"qh-no-such-program"})).exitCode, 127);
}

// Every pipe and file it opened is closed again, also when a stream cannot be opened.
TEST(RunProgram, LeavesNoDescriptorOpen) {
  const auto openDescriptors = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const std::size_t before = openDescriptors();
  RunProgram(Shell("printf out; printf err >&2"));
  ProgramRun missing({"cat"});
  missing.in = Stream::File("/nonexistent/qh-input");
  EXPECT_THROW(RunProgram(missing), std::runtime_error);
  ProgramRun missingErr({"cat"});
  missingErr.err = Stream::File("/nonexistent/qh-errors");
  EXPECT_THROW(RunProgram(missingErr), std::runtime_error);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(StartedProgram, AnswersBeforeItsInputEnds) {
  StartedProgram cat(ProgramRun({"cat"}));
  cat.Write("first\nsec");
  EXPECT_EQ(cat.ReadLine(), "first\n");
  cat.Write("ond\n");
  EXPECT_EQ(cat.ReadLine(), "second\n");
  const ProgramResult result = cat.Finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace platform::test
