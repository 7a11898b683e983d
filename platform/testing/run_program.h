// Runs a program as the tests of our programs do: argv without a shell, standard input fed from
// text, standard output and error captured apart (or pointed at a file, or closed), in a given
// folder with given variables added to the environment, under a file-size limit, and ended when
// it outlives a deadline so that a hang fails its test instead of stalling the suite. POSIX
// only: the tests run natively.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test {

// Where one of the program's standard streams goes: a pipe to or from the test (the default), a
// file opened by its path (/dev/full, a folder), nowhere (the descriptor is closed), or a pipe
// whose reader is gone before the program starts (as `| head -1` leaves it once head has read
// its line; output only).
struct Stream {
  enum class Kind { Pipe, File, Closed, ReaderGone };
  Kind kind = Kind::Pipe;
  std::string path;  // for Kind::File

  static Stream File(std::string path) { return {Kind::File, std::move(path)}; }
  static Stream Closed() { return {Kind::Closed, {}}; }
  static Stream ReaderGone() { return {Kind::ReaderGone, {}}; }
};

// What to run and how.
struct ProgramRun {
  explicit ProgramRun(std::vector<std::string> programAndArguments) : argv(std::move(programAndArguments)) {}

  std::vector<std::string> argv;        // argv[0] is looked up in PATH when it holds no slash
  std::filesystem::path folder;         // the working folder; empty: the test's own
  std::vector<std::string> environment; // "NAME=value", added to (or replacing in) the test's own
  std::string input;                    // what standard input gives, through the pipe, before it ends
  Stream in, out, err;
  bool errorIntoOutput = false;         // standard error goes where standard output goes
  rlim_t fileSizeLimit = RLIM_INFINITY; // bytes a file may grow to (SIGXFSZ stays as the program sets it)
  // Only ends a hang, which is the fault; it measures nothing.
  std::chrono::milliseconds timeout = std::chrono::minutes(5);
};

// How it ended and what it wrote.
struct ProgramResult {
  int exitCode = -1;      // -1 when a signal ended it
  int signal = 0;         // the signal that ended it, 0 when it exited
  bool timedOut = false;  // it outlived its timeout and was killed
  std::string out;        // standard output when piped (with standard error when errorIntoOutput)
  std::string err;        // standard error when piped
};

// "exit 1" or "signal 9 (timed out)", then the captured streams: for failure messages.
std::ostream& operator<<(std::ostream& os, const ProgramResult& result);

// A program started and still running: for a test that talks to it while it runs (writes a
// line, reads the answer) or runs several at once. Its destructor kills what is still running.
class StartedProgram {
 public:
  // Starts it; standard input stays open until Finish. Throws std::runtime_error when it
  // cannot (the program not found is exit code 127, as a shell gives).
  explicit StartedProgram(const ProgramRun& run);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Writes to its standard input (the input stream must be the pipe).
  void Write(std::string_view bytes);
  // The next line of its standard output with its line end; less when the output ends or the
  // deadline passes first.
  std::string ReadLine();
  // Ends its standard input after the run's `input`, collects the rest of what it writes and
  // waits for it to end (killing it at the deadline).
  ProgramResult Finish();

 private:
  // Moves bytes between the pipes until `done` holds, every pipe is closed or the deadline
  // passes; false at the deadline.
  template <typename Done>
  bool Pump(Done done);
  void CloseInput();

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;  // our ends of its pipes
  std::string pending_;                // not yet written to its standard input
  bool closeInputWhenWritten_ = false;
  std::chrono::steady_clock::time_point deadline_;
  ProgramResult result_;
};

// Runs it to the end.
ProgramResult RunProgram(const ProgramRun& run);

}  // namespace platform::test
