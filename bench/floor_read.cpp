// qh-bench-floor-read: the least work any reader of an appended line table must do to answer
// code addresses, as the yardstick of `quillhook lookup` and of `symbolize` on a short log.
// Written from the table's layout alone (line_table.h, delta_code.h), sharing no reader code:
//
//   lookup EXE ADDRESS   prints "FILE:LINE" of the hexadecimal ADDRESS in the first module
//                        (or "none")
//   symbolize EXE        copies standard input to standard output, adding " (FILE:LINE)" after
//                        each address in the map's layout ("0001:00044F40", standing alone)
//
// Both map EXE, read its trailer and the first module's head, and make one pass over that
// module's section records: a section that starts above every address asked is skipped by the
// lengths of its codes (the first byte of each code, eight at a time), and so is the rest of a
// section once it has passed them; only what can hold an answer is decoded. The fillers are
// never touched. Addresses are answered as the table's readers do: the greatest entry address
// not above the address (the first in table order among equal ones); below every entry, none.
// It reads no program headers: EXE must have none (the benchmark's executable has none).
// Checks only that no read leaves the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMagic = 0x0004C27B;
constexpr std::size_t kLeadingFiller = 84992;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "qh-bench-floor-read: %s\n", what);
  std::exit(1);
}

std::uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

// The first module's section records.
struct Records {
  const unsigned char* begin;
  const unsigned char* end;
};

Records MapFirstModule(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("cannot open EXE");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < 8) Die("EXE too small");
  const auto size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) Die("cannot map EXE");
  ::close(fd);
  const auto* file = static_cast<const unsigned char*>(map);
  if ((file[0] == 'M' && file[1] == 'Z') || std::memcmp(file, "\x7F" "ELF", 4) == 0) Die("EXE has program headers");
  if (U32(file + size - 4) != kMagic) Die("EXE has no line table");
  const std::uint32_t total = U32(file + size - 8);
  if (total > size - 8 || total < kLeadingFiller + 5) Die("bad total size");
  const unsigned char* p = file + size - 8 - total + kLeadingFiller;
  const unsigned char* tableEnd = file + size - 8;
  p += 1 + p[0];  // module name
  if (p + 4 > tableEnd) Die("bad module head");
  const std::uint32_t records = U32(p);
  p += 4;
  if (records > static_cast<std::size_t>(tableEnd - p)) Die("bad module size");
  return {p, p + records};
}

std::size_t CodeLength(unsigned char first) { return first < 253 ? 1 : first == 255 ? 5 : 3; }

// Moves `p` past `count` codes by their lengths, eight one-byte codes at a time.
const unsigned char* SkipCodes(const unsigned char* p, const unsigned char* end, std::uint32_t count) {
  while (count >= 8 && end - p >= 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    constexpr std::uint64_t kTops = 0x8080808080808080;
    const std::uint64_t longCodes = ((bytes & ~kTops) + 0x0303030303030303) & bytes & kTops;
    if (longCodes == 0) {
      p += 8;
      count -= 8;
      continue;
    }
    const unsigned shorts = static_cast<unsigned>(__builtin_ctzll(longCodes)) / 8;
    p += shorts + CodeLength(p[shorts]);
    count -= shorts + 1;
  }
  for (; count > 0; --count) {
    if (p >= end) Die("code past the records");
    p += CodeLength(*p);
  }
  if (p > end) Die("code past the records");
  return p;
}

struct Best {
  bool found = false;
  std::uint32_t address = 0;
  std::uint16_t line = 0;
  std::uint32_t section = 0;
};

// One pass over the records for the sorted, distinct addresses `asked`: best[i] becomes the
// greatest entry in (asked[i-1], asked[i]], the first in table order among equal ones.
void Pass(Records records, const std::vector<std::uint32_t>& asked, std::vector<Best>& best,
          std::vector<std::string>& names) {
  const std::uint32_t highest = asked.back();
  const unsigned char* p = records.begin;
  while (p < records.end) {
    if (records.end - p < 1 + p[0] + 10) Die("bad section head");
    const std::uint32_t section = static_cast<std::uint32_t>(names.size());
    names.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
    p += 1 + p[0];
    std::uint16_t line = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    std::uint32_t address = U32(p + 2);
    std::uint32_t count = U32(p + 6);
    p += 10;
    // Addresses grow within a section unless their sum can wrap past 2^32.
    const bool ascending = std::uint64_t{address} + std::uint64_t{count} * 0xFFFF <= 0xFFFFFFFFu;
    for (;;) {
      if (ascending && address > highest) {
        p = SkipCodes(p, records.end, count);
        break;
      }
      const std::size_t slot = static_cast<std::size_t>(std::lower_bound(asked.begin(), asked.end(), address) - asked.begin());
      if (slot < asked.size() && (!best[slot].found || address > best[slot].address)) best[slot] = {true, address, line, section};
      if (count == 0) break;
      if (p >= records.end || CodeLength(*p) > static_cast<std::size_t>(records.end - p)) Die("code past the records");
      switch (p[0]) {
        case 253: line = static_cast<std::uint16_t>(line + (p[1] >> 6)); address += (p[1] & 0x3F) << 8 | p[2]; break;
        case 254: line = static_cast<std::uint16_t>(line + ((p[2] >> 6) << 8 | p[1])); address += p[2] & 0x3F; break;
        case 255: line = static_cast<std::uint16_t>(line + (p[1] | p[2] << 8)); address += p[3] | p[4] << 8; break;
        default: line = static_cast<std::uint16_t>(line + (p[0] >> 6)); address += p[0] & 0x3F; break;
      }
      p += CodeLength(p[0]);
      --count;
    }
  }
}

// The best entry for asked[i]: the last found among the slots up to it.
const Best* Answer(const std::vector<Best>& best, std::size_t i) {
  for (std::size_t s = i + 1; s-- > 0;) {
    if (best[s].found) return &best[s];
  }
  return nullptr;
}

bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsWord(unsigned char c) { return IsHex(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_'; }

std::uint32_t HexValue(const char* p, int digits) {
  std::uint32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return value;
}

int Lookup(const char* exe, const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 16);
  if (*text == '\0' || *end != '\0' || value > 0xFFFFFFFFul) Die("ADDRESS is not hexadecimal");
  const std::vector<std::uint32_t> asked = {static_cast<std::uint32_t>(value)};
  std::vector<Best> best(1);
  std::vector<std::string> names;
  Pass(MapFirstModule(exe), asked, best, names);
  if (const Best* b = Answer(best, 0)) {
    std::printf("%s:%u\n", names[b->section].c_str(), b->line);
  } else {
    std::printf("none\n");
  }
  return 0;
}

int Symbolize(const char* exe) {
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(0, block, sizeof block);
    if (got < 0) Die("cannot read standard input");
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  // "SSSS:OOOOOOOO" standing alone: where each ends, and its offset.
  std::vector<std::size_t> ends;
  std::vector<std::uint32_t> found;
  for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
    if (colon < 4 || text.size() - colon < 9) continue;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    bool ok = (colon == 4 || !IsWord(s[colon - 5])) && (colon + 9 == text.size() || !IsWord(s[colon + 9]));
    for (std::size_t i = colon - 4; ok && i < colon + 9; ++i) ok = i == colon || IsHex(s[i]);
    if (!ok) continue;
    ends.push_back(colon + 9);
    found.push_back(HexValue(text.data() + colon + 1, 8));
  }
  std::string out;
  out.reserve(text.size() + 24 * found.size());
  if (found.empty()) {
    out = text;
  } else {
    std::vector<std::uint32_t> asked = found;
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    std::vector<Best> best(asked.size());
    std::vector<std::string> names;
    Pass(MapFirstModule(exe), asked, best, names);
    std::size_t copied = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(std::lower_bound(asked.begin(), asked.end(), found[i]) - asked.begin());
      const Best* b = Answer(best, at);
      if (b == nullptr) continue;
      out.append(text, copied, ends[i] - copied);
      out += " (" + names[b->section] + ":" + std::to_string(b->line) + ")";
      copied = ends[i];
    }
    out.append(text, copied);
  }
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t wrote = ::write(1, out.data() + done, out.size() - done);
    if (wrote <= 0) Die("cannot write standard output");
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "lookup") == 0) return Lookup(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "symbolize") == 0) return Symbolize(argv[2]);
  std::fprintf(stderr, "usage: qh-bench-floor-read lookup EXE ADDRESS | symbolize EXE < LOG\n");
  return 2;
}
