// qh-bench-feed: runs COMMAND with FILE coming to its standard input through a pipe, in PIECES
// pieces of whole lines, with a pause of PAUSE_MS milliseconds after each piece but the last: a
// log arriving from a writer that pauses, for the benchmark of `quillhook symbolize`. Prints
// "WALL_US CPU_US" of COMMAND: wall time from its start to its end, and the processor time
// (user and system) it used, which the pauses do not inflate. COMMAND's output is discarded.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: qh-bench-feed FILE PIECES PAUSE_MS -- COMMAND...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qh-bench-feed: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long pieces = std::max(1L, std::atol(argv[2]));
  const long pauseMs = std::atol(argv[3]);
  ::signal(SIGPIPE, SIG_IGN);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::dup2(pipeFds[0], 0);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execvp(argv[5], argv + 5);
    std::_Exit(127);
  }
  ::close(pipeFds[0]);
  std::size_t from = 0;
  for (long piece = 1; piece <= pieces && from < text.size(); ++piece) {
    std::size_t to = piece == pieces ? text.size() : text.size() * piece / pieces;
    while (to < text.size() && to > 0 && text[to - 1] != '\n') ++to;  // whole lines
    for (std::size_t done = from; done < to;) {
      const ssize_t wrote = ::write(pipeFds[1], text.data() + done, to - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    from = to;
    if (piece < pieces && from < text.size()) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  ::close(pipeFds[1]);
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;
  const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "qh-bench-feed: %s failed\n", argv[5]);
    return 1;
  }
  const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  std::printf("%lld %lld\n", static_cast<long long>(wall.count()), cpu);
  return 0;
}
