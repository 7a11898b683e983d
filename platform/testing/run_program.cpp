#include "platform/testing/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace platform::test {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("test helper: " + what + ": " + std::strerror(errno));
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The test's environment with `added` put in, each replacing a variable of its name.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
      return a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=';
    });
    if (!replaced) result.emplace_back(entry);
  }
  result.insert(result.end(), added.begin(), added.end());
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One standard stream of the child: the descriptor it gets (-1: closed), and our end of its pipe.
struct ChildStream {
  int child = -1;
  int ours = -1;
};

// Opens `stream` into `into`, which is left as it was when that fails. (Filled in place, not
// assigned from a returned value: GCC 12 at -O1 and above drops the caller's earlier stores of
// -1 as dead when a whole-object assignment follows, though the call may throw first, and the
// clean-up then closed descriptor 0.)
void Open(const Stream& stream, bool isInput, ChildStream& into) {
  switch (stream.kind) {
    case Stream::Kind::Pipe: {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
      into.child = isInput ? fds[0] : fds[1];
      into.ours = isInput ? fds[1] : fds[0];
      break;
    }
    case Stream::Kind::File: {
      const int fd = ::open(stream.path.c_str(), (isInput ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC, 0644);
      if (fd < 0) Fail("cannot open " + stream.path);
      into.child = fd;
      break;
    }
    case Stream::Kind::Closed:
      break;
    case Stream::Kind::ReaderGone: {
      if (isInput) throw std::invalid_argument("test helper: ReaderGone is for an output");
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
      ::close(fds[0]);
      into.child = fds[1];
      break;
    }
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const ProgramResult& result) {
  if (result.signal != 0) {
    os << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
  } else {
    os << "exit " << result.exitCode;
  }
  return os << "\nstdout:\n" << result.out << "\nstderr:\n" << result.err << "\n";
}

StartedProgram::StartedProgram(const ProgramRun& run) : deadline_(std::chrono::steady_clock::now() + run.timeout) {
  if (run.argv.empty()) throw std::invalid_argument("test helper: no program to run");
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> argvStrings = run.argv;
  std::vector<std::string> envStrings = Environment(run.environment);
  const std::vector<char*> argv = Pointers(argvStrings);
  const std::vector<char*> envp = Pointers(envStrings);
  const std::string folder = run.folder.string();

  ChildStream streams[3];
  const auto closeAll = [&] {
    for (ChildStream& stream : streams) Close(stream.ours);
    Close(streams[0].child);
    Close(streams[1].child);
    if (!run.errorIntoOutput) Close(streams[2].child);
  };
  try {
    Open(run.in, true, streams[0]);
    Open(run.out, false, streams[1]);
    if (run.errorIntoOutput) {
      streams[2].child = streams[1].child;
    } else {
      Open(run.err, false, streams[2]);
    }
    pid_ = ::fork();
    if (pid_ < 0) Fail("fork");
  } catch (...) {
    closeAll();
    throw;
  }
  if (pid_ == 0) {
    // dup2 clears close-on-exec on the copy; the originals close at exec. Closed streams are
    // closed last, so that no copy lands on their numbers.
    for (int fd = 0; fd < 3; ++fd)
      if (streams[fd].child >= 0 && ::dup2(streams[fd].child, fd) < 0) ::_exit(126);
    for (int fd = 0; fd < 3; ++fd)
      if (streams[fd].child < 0) ::close(fd);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    const rlimit fileSize{run.fileSizeLimit, run.fileSizeLimit};
    if (run.fileSizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(126);
    // The program starts with the signals as a shell would leave them, not as the test has them.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  in_ = streams[0].ours;
  out_ = streams[1].ours;
  err_ = streams[2].ours;
  for (ChildStream& stream : streams) stream.ours = -1;  // the members own them now
  closeAll();  // the child's ends
  // Our end of its input does not block: a write takes what fits, so that poll can go on
  // reading what the program writes meanwhile.
  if (in_ >= 0) ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
  if (in_ >= 0) pending_ = run.input;
}

StartedProgram::~StartedProgram() {
  Close(in_);
  Close(out_);
  Close(err_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void StartedProgram::CloseInput() {
  pending_.clear();
  Close(in_);
}

template <typename Done>
bool StartedProgram::Pump(Done done) {
  while (!done()) {
    pollfd fds[3];
    int* owners[3];
    nfds_t count = 0;
    if (in_ >= 0 && pending_.empty() && closeInputWhenWritten_) Close(in_);
    if (in_ >= 0 && !pending_.empty()) {
      fds[count] = {in_, POLLOUT, 0};
      owners[count++] = &in_;
    }
    for (int* fd : {&out_, &err_}) {
      if (*fd < 0) continue;
      fds[count] = {*fd, POLLIN, 0};
      owners[count++] = fd;
    }
    if (count == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) Fail("poll");
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &in_) {
        // A program that stops reading early must not kill the test with SIGPIPE: the signal is
        // held back for the write and taken off again if the write raised it.
        sigset_t pipeSignal, old;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
        const ssize_t n = ::write(fd, pending_.data(), pending_.size());
        const int writeError = errno;
        if (n < 0 && writeError == EPIPE) {
          const timespec now{0, 0};
          ::sigtimedwait(&pipeSignal, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (n > 0) {
          pending_.erase(0, static_cast<std::size_t>(n));
        } else if (writeError != EINTR && writeError != EAGAIN) {
          CloseInput();
        }
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (&fd == &out_ ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        Close(fd);
      }
    }
  }
  return true;
}

void StartedProgram::Write(std::string_view bytes) {
  if (in_ < 0) throw std::logic_error("test helper: the program's standard input is not open");
  pending_.append(bytes);
  Pump([&] { return pending_.empty() || in_ < 0; });
}

std::string StartedProgram::ReadLine() {
  Pump([&] { return result_.out.find('\n') != std::string::npos || out_ < 0; });
  const std::size_t end = result_.out.find('\n');
  const std::size_t size = end == std::string::npos ? result_.out.size() : end + 1;
  std::string line = result_.out.substr(0, size);
  result_.out.erase(0, size);
  return line;
}

ProgramResult StartedProgram::Finish() {
  closeInputWhenWritten_ = true;
  bool inTime = Pump([&] { return in_ < 0 && out_ < 0 && err_ < 0; });
  // With its output closed it may still be running: wait for it up to the deadline as well.
  int status = 0;
  pid_t ended = 0;
  while (inTime && (ended = ::waitpid(pid_, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() >= deadline_) inTime = false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!inTime) {
    ::kill(pid_, SIGKILL);
    result_.timedOut = true;
    ended = ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  Close(in_);
  Close(out_);
  Close(err_);
  if (ended < 0) Fail("waitpid");
  if (WIFEXITED(status)) {
    result_.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signal = WTERMSIG(status);
  }
  return std::move(result_);
}

ProgramResult RunProgram(const ProgramRun& run) {
  StartedProgram program(run);
  return program.Finish();
}

}  // namespace platform::test
