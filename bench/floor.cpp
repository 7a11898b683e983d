// qh-bench-floor: the least work any line-table builder must do, as the benchmark's yardstick.
// It reads the map file into memory with one read, as the builder does, and appends as many
// bytes as the real table has to the executable with one write; it parses nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int Fail(const char* path, const char* what) {
  std::fprintf(stderr, "qh-bench-floor: %s: %s: %s\n", path, what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr,
                 "usage: qh-bench-floor MAP EXE BYTES\n"
                 "Reads MAP into memory with one read, then appends BYTES bytes to EXE.\n");
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  const char* mapPath = argv[1];
  const char* exePath = argv[2];
  char* end = nullptr;
  const unsigned long long tableBytes = std::strtoull(argv[3], &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "qh-bench-floor: BYTES \"%s\" is not a number\n", argv[3]);
    return 2;
  }

  std::FILE* map = std::fopen(mapPath, "rb");
  if (!map) return Fail(mapPath, "cannot open");
  if (std::fseek(map, 0, SEEK_END) != 0) return Fail(mapPath, "cannot seek");
  const long mapSize = std::ftell(map);
  std::rewind(map);
  std::unique_ptr<char[]> text(new char[mapSize]);
  if (std::fread(text.get(), 1, mapSize, map) != static_cast<std::size_t>(mapSize)) {
    return Fail(mapPath, "cannot read");
  }
  std::fclose(map);

  // Filled, so that its pages are really there, as the builder's table is.
  std::unique_ptr<char[]> table(new char[tableBytes]);
  std::memset(table.get(), 0, tableBytes);
  table[0] = text[mapSize / 2];  // keep the map in use until here

  std::FILE* exe = std::fopen(exePath, "ab");
  if (!exe) return Fail(exePath, "cannot open for appending");
  if (std::fwrite(table.get(), 1, tableBytes, exe) != tableBytes || std::fclose(exe) != 0) {
    return Fail(exePath, "cannot append");
  }
  return 0;
}
