// qh-bench-floor: the least work any line-table builder must do, as the benchmark's yardstick.
// It reads the map file through one block of memory used again and again (the fastest way to
// read a file whole: no memory as large as the file to fault in), and appends as many bytes as
// the real table has to the executable, written from one small buffer used again and again: no
// buffer as large as the table, no parsing, nothing else. With ZEROS it writes only BYTES-ZEROS
// bytes and extends the file over the other ZEROS, as a builder may do for the table's zero runs.
#include <fcntl.h>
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

bool ParseCount(const char* text, unsigned long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
  if (argc != 4 && argc != 5) {
    std::fprintf(help ? stdout : stderr,
                 "usage: qh-bench-floor MAP EXE BYTES [ZEROS]\n"
                 "Reads MAP through a small block of memory, then appends BYTES bytes to EXE from a small\n"
                 "buffer; with ZEROS, writes BYTES-ZEROS of them and extends EXE over the other ZEROS.\n");
    return help ? 0 : 2;
  }
  const char* mapPath = argv[1];
  const char* exePath = argv[2];
  unsigned long long tableBytes = 0;
  unsigned long long zeros = 0;
  if (!ParseCount(argv[3], tableBytes) || (argc == 5 && (!ParseCount(argv[4], zeros) || zeros > tableBytes))) {
    std::fprintf(stderr, "qh-bench-floor: BYTES and ZEROS must be numbers, ZEROS at most BYTES\n");
    return 2;
  }

  const int map = ::open(mapPath, O_RDONLY | O_CLOEXEC);
  if (map < 0) return Fail(mapPath, "cannot open");
  static char block[1 << 20];
  unsigned char seen = 0;  // keeps the bytes read in use
  for (;;) {
    const ssize_t got = ::read(map, block, sizeof block);
    if (got < 0) return Fail(mapPath, "cannot read");
    if (got == 0) break;
    seen ^= static_cast<unsigned char>(block[got - 1]);
  }
  ::close(map);

  const int exe = ::open(exePath, O_WRONLY | O_CLOEXEC);
  if (exe < 0) return Fail(exePath, "cannot open for appending");
  struct stat info {};
  if (::fstat(exe, &info) != 0) return Fail(exePath, "cannot find its size");
  const auto start = static_cast<unsigned long long>(info.st_size);
  if (zeros > 0 && ::ftruncate(exe, static_cast<off_t>(start + tableBytes)) != 0) return Fail(exePath, "cannot extend");
  static char out[1 << 16];
  out[0] = static_cast<char>(seen);
  for (unsigned long long done = 0; done < tableBytes - zeros;) {
    const unsigned long long left = tableBytes - zeros - done;
    const std::size_t n = left < sizeof out ? static_cast<std::size_t>(left) : sizeof out;
    const ssize_t written = ::pwrite(exe, out, n, static_cast<off_t>(start + done));
    if (written <= 0) return Fail(exePath, "cannot append");
    done += static_cast<unsigned long long>(written);
  }
  if (::close(exe) != 0) return Fail(exePath, "cannot append");
  return 0;
}
