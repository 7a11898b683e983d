// qh-bench-floor: the least work any line-table builder must do, as the benchmark's yardstick.
// It reads the map file into memory with one read (into huge pages, as the builder does), and appends as many
// bytes as the real table has to the executable, written from one small buffer used again and
// again: no buffer as large as the table, no parsing, nothing else.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Fail(const char* path, const char* what) {
  std::fprintf(stderr, "qh-bench-floor: %s: %s: %s\n", path, what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
  if (argc != 4) {
    std::fprintf(help ? stdout : stderr,
                 "usage: qh-bench-floor MAP EXE BYTES\n"
                 "Reads MAP into memory with one read, then appends BYTES bytes to EXE from a small buffer.\n");
    return help ? 0 : 2;
  }
  const char* mapPath = argv[1];
  const char* exePath = argv[2];
  char* end = nullptr;
  const unsigned long long tableBytes = std::strtoull(argv[3], &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "qh-bench-floor: BYTES \"%s\" is not a number\n", argv[3]);
    return 2;
  }

  const int map = ::open(mapPath, O_RDONLY | O_CLOEXEC);
  if (map < 0) return Fail(mapPath, "cannot open");
  struct stat info {};
  if (::fstat(map, &info) != 0) return Fail(mapPath, "cannot find its size");
  const auto mapSize = static_cast<std::size_t>(info.st_size);
  // The memory as fast as the system gives it, as the builder asks for it: in huge pages.
  void* memory = ::mmap(nullptr, mapSize + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return Fail(mapPath, "no memory for it");
  ::madvise(memory, mapSize + 1, MADV_HUGEPAGE);
  char* const text = static_cast<char*>(memory);
  for (std::size_t done = 0; done < mapSize;) {
    const ssize_t got = ::read(map, text + done, mapSize - done);
    if (got <= 0) return Fail(mapPath, "cannot read");
    done += static_cast<std::size_t>(got);
  }
  ::close(map);

  const int exe = ::open(exePath, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (exe < 0) return Fail(exePath, "cannot open for appending");
  static char block[1 << 16];
  block[0] = text[mapSize / 2];  // keep the map in use until here
  for (unsigned long long left = tableBytes; left > 0;) {
    const std::size_t n = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
    const ssize_t written = ::write(exe, block, n);
    if (written <= 0) return Fail(exePath, "cannot append");
    left -= static_cast<unsigned long long>(written);
  }
  if (::close(exe) != 0) return Fail(exePath, "cannot append");
  return 0;
}
