// qh-bench-feed: writes FILE to standard output in PIECES pieces of whole lines, pausing
// PAUSE_MS milliseconds after each piece but the last: a log arriving through a pipe whose
// writer pauses, for the benchmark of `quillhook symbolize`. One process, so that the pauses
// cost no program starts.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qh-bench-feed FILE PIECES PAUSE_MS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "qh-bench-feed: cannot read %s\n", argv[1]);
    return 1;
  }
  const long pieces = std::max(1L, std::atol(argv[2]));
  const long pauseMs = std::atol(argv[3]);
  std::size_t from = 0;
  for (long piece = 1; piece <= pieces && from < text.size(); ++piece) {
    std::size_t to = piece == pieces ? text.size() : text.size() * piece / pieces;
    while (to < text.size() && to > 0 && text[to - 1] != '\n') ++to;  // whole lines
    for (std::size_t done = from; done < to;) {
      const ssize_t wrote = ::write(1, text.data() + done, to - done);
      if (wrote <= 0) return 1;
      done += static_cast<std::size_t>(wrote);
    }
    from = to;
    if (piece < pieces && from < text.size()) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return 0;
}
