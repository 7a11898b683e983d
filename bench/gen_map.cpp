// qh-gen-map: writes a large, well-formed detailed map file in the linker's layout, for the
// benchmark of the line-table builder. The output is the same for the same arguments: a fixed
// pseudo-random sequence drives unit sizes, line steps and address steps.
//
// Layout, as the linker writes it (every line ends in CR LF):
//   segment list, "Detailed map of segments", publics      (not read by the builder)
//   "Line numbers for Unit(Unit.pas) segment .text", empty line,
//   entries lines of four 20-character entries "%6d %04X:%08X", empty line   (per unit)
//   "Bound resource files", resource names, "Program entry point at 0001:...."
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::uint64_t kDefaultMegabytes = 160;
constexpr int kEntriesPerLine = 4;

// xorshift64*: small, fast and the same everywhere.
class Random {
 public:
  std::uint32_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Buffered output that remembers whether anything failed and how much went out.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { std::setvbuf(file_, nullptr, _IOFBF, 1 << 20); }
  void Put(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    written_ += text.size();
  }
  void Line(std::string_view text) {
    Put(text);
    Put("\r\n");
  }
  std::uint64_t written() const { return written_; }
  bool Close() {
    const bool closed = std::fclose(file_) == 0;
    return closed && !failed_;
  }

 private:
  std::FILE* file_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

// One entry, exactly 20 characters: "%6d %04X:%08X".
void FormatEntry(char* out, std::uint32_t line, std::uint32_t segment, std::uint32_t offset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 5; i >= 0; --i) {
    out[i] = line ? static_cast<char>('0' + line % 10) : ' ';
    line /= 10;
  }
  if (out[5] == ' ') out[5] = '0';
  out[6] = ' ';
  for (int i = 3; i >= 0; --i, segment >>= 4) out[7 + i] = kHex[segment & 0xF];
  out[11] = ':';
  for (int i = 7; i >= 0; --i, offset >>= 4) out[12 + i] = kHex[offset & 0xF];
}

void WritePreamble(Output& out) {
  out.Line("");
  out.Line(" Start         Length     Name                   Class");
  out.Line(" 0001:00000000 0F000000H .text                   CODE");
  out.Line(" 0002:00000000 00001C84H .data                   DATA");
  out.Line(" 0002:00001C84 00000C51H .bss                    BSS");
  out.Line("");
  out.Line("");
  out.Line("Detailed map of segments");
  out.Line("");
  out.Line(" 0001:00000000 000054F3 C=CODE     S=.text    G=(none)   M=System   ACBP=A9");
  out.Line(" 0001:000054F4 00000140 C=CODE     S=.text    G=(none)   M=SysInit  ACBP=A9");
  out.Line("");
  out.Line("");
  out.Line("  Address         Publics by Name");
  out.Line("");
  out.Line(" 0001:00004214       @AfterConstruction");
  out.Line(" 0002:00000034       AllocMemCount");
  out.Line("");
  out.Line("");
}

// One unit's "Line numbers for" section with `entries` entries; `offset` runs on across units.
void WriteSection(Output& out, Random& random, int unit, std::uint64_t entries,
                  std::uint32_t& offset) {
  char name[64];
  // Every seventh unit names its source with a folder, as the linker does for files outside
  // the project folder.
  if (unit % 7 == 3) {
    std::snprintf(name, sizeof name, "Unit%05d(C:\\Src\\Lib\\Unit%05d.pas)", unit, unit);
  } else {
    std::snprintf(name, sizeof name, "Unit%05d(Unit%05d.pas)", unit, unit);
  }
  out.Put("Line numbers for ");
  out.Put(name);
  out.Line(" segment .text");
  out.Line("");

  char line[kEntriesPerLine * 20 + 2];
  std::uint32_t number = 20 + random.Below(200);
  int onLine = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    FormatEntry(line + onLine * 20, number, 1, offset);
    if (++onLine == kEntriesPerLine || i + 1 == entries) {
      line[onLine * 20] = '\r';
      line[onLine * 20 + 1] = '\n';
      out.Put(std::string_view(line, onLine * 20 + 2));
      onLine = 0;
    }
    // Mostly short steps, now and then a jump back (a loop's condition) or far ahead (the
    // next routine), so every form of delta code occurs.
    const std::uint32_t kind = random.Below(100);
    if (kind < 80) {
      number += random.Below(4);
      offset += 1 + random.Below(60);
    } else if (kind < 90) {
      number += 4 + random.Below(40);
      offset += 1 + random.Below(60);
    } else if (kind < 97) {
      number += random.Below(4);
      offset += 61 + random.Below(2000);
    } else {
      number = number > 10 ? number - random.Below(10) : number + 1;
      offset += 1 + random.Below(30);
    }
  }
  out.Line("");
}

void WriteEnding(Output& out) {
  out.Line("Bound resource files");
  out.Line("");
  out.Line("c:\\program files\\borland\\delphi5\\Lib\\Controls.res");
  out.Line("Unit1.dfm");
  out.Line("Project1.res");
  out.Line("");
  out.Line("");
  out.Line("Program entry point at 0001:00001000");
}

int Usage(std::FILE* to, int code) {
  std::fprintf(to,
               "usage: qh-gen-map OUTPUT.map [MEGABYTES]\n"
               "Writes a detailed map file of about MEGABYTES (default %llu) in the linker's\n"
               "layout, with CR LF line ends, for the line-table builder's benchmark.\n",
               static_cast<unsigned long long>(kDefaultMegabytes));
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return Usage(stdout, 0);
  }
  if (argc < 2 || argc > 3) return Usage(stderr, 2);
  // A fraction (2.5) for the small maps most programs have.
  double megabytes = static_cast<double>(kDefaultMegabytes);
  if (argc == 3) {
    char* end = nullptr;
    megabytes = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(megabytes >= 0.1 && megabytes <= 4000)) {
      std::fprintf(stderr, "qh-gen-map: MEGABYTES \"%s\" is not a number from 0.1 to 4000\n", argv[2]);
      return 2;
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::fprintf(stderr, "qh-gen-map: %s: cannot create: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  Output out(file);
  Random random;
  const auto target = static_cast<std::uint64_t>(megabytes * 1000 * 1000);
  WritePreamble(out);
  std::uint32_t offset = 0x1000;
  std::uint64_t entries = 0;
  int unit = 0;
  while (out.written() < target) {
    const std::uint64_t count = 2 + random.Below(6000);
    WriteSection(out, random, ++unit, count, offset);
    entries += count;
  }
  WriteEnding(out);
  const std::uint64_t size = out.written();
  if (!out.Close()) {
    std::fprintf(stderr, "qh-gen-map: %s: write failed: %s\n", argv[1], std::strerror(errno));
    std::remove(argv[1]);
    return 1;
  }
  std::printf("%s: %llu bytes, %d sections, %llu entries\n", argv[1],
              static_cast<unsigned long long>(size), unit, static_cast<unsigned long long>(entries));
  return 0;
}
