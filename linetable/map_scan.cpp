#include "linetable/map_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "linetable/find_text.h"
#include "linetable/map_text.h"
#include "linetable/module_paths.h"
#include "linetable/table_writer.h"
#include "platform/files/block_reader.h"

namespace linetable {
namespace scan_detail {
namespace {

// A hexadecimal digit's value, or 0xFF for any other byte.
constexpr std::array<std::uint8_t, 256> HexDigits() {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  return table;
}
constexpr std::array<std::uint8_t, 256> kHexDigits = HexDigits();

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

constexpr std::string_view kSectionStart = "Line numbers for ";
constexpr std::size_t kColumnOfColon = 11;

// Eight bytes at `p` as one number, the byte at p[0] lowest.
std::uint64_t LoadEight(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Per byte of `x` (each below 0x80): 0x80 where the byte lies in [lo, hi], else 0.
constexpr std::uint64_t BytesIn(std::uint64_t x, std::uint8_t lo, std::uint8_t hi) {
  const std::uint64_t atLeastLo = x + kEachByte * (0x80 - lo);
  const std::uint64_t aboveHi = x + kEachByte * (0x7F - hi);
  return atLeastLo & ~aboveHi & kHighBits;
}

// The line field as the linker writes it, blanks then digits (at least one), read as one
// eight-byte word (the field's six bytes and two of the entry after them). False for any other
// field, which the general reader then reads.
bool ParseLineFieldAsWord(const char* p, std::uint32_t& value) {
  constexpr std::uint64_t kField = 0xFFFFFFFFFFFF;  // the six bytes of the field
  const std::uint64_t x = LoadEight(p) & kField;
  const std::uint64_t notBlank = (x ^ (kEachByte * ' ')) & kField;
  if (notBlank == 0) return false;
  const int blanks = __builtin_ctzll(notBlank) / 8;
  const std::uint64_t leading = (std::uint64_t{1} << (8 * blanks)) - 1;
  // The leading blanks and the two bytes above the field read as "0" digits, which change nothing.
  const std::uint64_t digits = (x & ~leading) | (kEachByte * '0' & (leading | ~kField));
  if ((digits & kHighBits) != 0 || BytesIn(digits, '0', '9') != kHighBits) return false;
  const std::uint64_t d = digits - kEachByte * '0';  // the top two bytes hold 0
  // Pairs of digits, then their hundreds: byte i becomes 10 * d[i] + d[i+1].
  const std::uint64_t pairs = d * 10 + (d >> 8);
  value = static_cast<std::uint32_t>((pairs & 0xFF) * 10000 + (pairs >> 16 & 0xFF) * 100 + (pairs >> 32 & 0xFF));
  return true;
}

// The address field: eight hexadecimal digits as the linker writes them, read as one word.
// False for any other field, which the general reader then reads.
bool ParseAddressFieldAsWord(const char* p, std::uint32_t& value) {
  const std::uint64_t x = LoadEight(p);
  if ((x & kHighBits) != 0) return false;
  const std::uint64_t digit = BytesIn(x, '0', '9');
  // Folding in the 0x20 bit maps "A"-"F" to "a"-"f" and nothing else there.
  const std::uint64_t letter = BytesIn(x | kEachByte * 0x20, 'a', 'f');
  if ((digit | letter) != kHighBits) return false;
  const std::uint64_t nibbles = (x & kEachByte * 0x0F) + (letter >> 7) * 9;
  // Byte i holds the nibble of p[i], the most significant first: pairs, then quads, then all.
  const std::uint64_t bytes = (nibbles << 4 | nibbles >> 8) & 0x00FF00FF00FF00FF;
  const std::uint64_t quads = (bytes << 8 | bytes >> 16) & 0x0000FFFF0000FFFF;
  value = static_cast<std::uint32_t>(quads << 16 | quads >> 32);
  return true;
}

}  // namespace

bool ParseDecimalSlow(const char* p, std::size_t n, std::uint32_t& value) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  if (i == n) return false;
  std::uint32_t v = 0;
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (digit > 9) return false;
    v = v * 10 + digit;  // at most six characters: no overflow
  }
  value = negative ? 0u - v : v;
  return true;
}

// Hexadecimal after blanks around it are trimmed, as the host reads "$" followed by the field.
bool ParseHexSlow(const char* p, std::size_t n, std::uint32_t& value) {
  while (n > 0 && IsBlank(*p)) ++p, --n;
  while (n > 0 && IsBlank(p[n - 1])) --n;
  if (n == 0) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t digit = kHexDigits[static_cast<unsigned char>(p[i])];
    if (digit > 15) return false;
    v = v << 4 | digit;  // at most eight digits: no overflow
  }
  value = v;
  return true;
}

bool ParseLineField(const char* p, std::uint32_t& value) {
  return ParseLineFieldAsWord(p, value) || ParseDecimalSlow(p, kLineField, value);
}

bool ParseAddressField(const char* p, std::uint32_t& value) {
  return ParseAddressFieldAsWord(p, value) || ParseHexSlow(p, kAddressField, value);
}

namespace {

constexpr std::size_t kEntriesPerLine = 4;
constexpr std::size_t kCommonLineLength = kEntriesPerLine * kEntryLength;

// True when one of the eight bytes of `x` is CR or LF.
constexpr bool HasLineBreak(std::uint64_t x) {
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - kEachByte) & ~v & kHighBits) != 0; };
  return hasZeroByte(x ^ kEachByte * '\r') || hasZeroByte(x ^ kEachByte * '\n');
}

// The entries line the linker writes nearly always: four entries whose fields read as words,
// each without a line break between its fields, then CR LF. Reads it into `lines` and
// `addresses` without looking for the line's end first; false for any other line (nothing
// read then), which the general path takes.
bool ReadCommonEntriesLine(const char* p, const char* end, std::uint32_t (&lines)[kEntriesPerLine],
                           std::uint32_t (&addresses)[kEntriesPerLine]) {
  if (end - p < static_cast<std::ptrdiff_t>(kCommonLineLength + 2)) return false;
  // The bytes are read in order, the line's end last: reading ahead first made each line start
  // with a wait for memory.
  for (std::size_t k = 0; k < kEntriesPerLine; ++k) {
    const char* entry = p + k * kEntryLength;
    // The fields read as words hold no line break; the bytes between them must not either.
    if (entry[kColumnOfColon] != ':' || HasLineBreak(LoadEight(entry + kLineField)) || !ParseLineFieldAsWord(entry, lines[k]) ||
        !ParseAddressFieldAsWord(entry + kAddressColumn, addresses[k]))
      return false;
  }
  return p[kCommonLineLength] == '\r' && p[kCommonLineLength + 1] == '\n';
}

// Where a scan of whole lines stopped.
enum class ScanStop {
  Finished,  // at the end marker
  NeedMore,  // at the start of a line that runs past the text so far (streaming only)
  Problem,   // at a problem, which the problem policy has been told about
};

// A problem policy for a scan of the whole map: each problem is made in full (its map line
// counted, an end marker looked for after it) and kept.
class WholeMapProblems {
 public:
  WholeMapProblems(const MapText& map, const char* partStart) : map_(map), partStart_(partStart) {}
  void Broken(const char* lineStart, const char* at, std::string what) {
    found = map_.Broken(partStart_, lineStart, at, std::move(what));
  }
  void CutByMarker(const char* marker) { found = map_.CutByMarker(marker); }
  void BadField(const char* lineStart, const char* entry, bool lineField) {
    found = map_.BadField(partStart_, lineStart, entry, lineField);
  }
  std::optional<MapProblem> found;

 private:
  const MapText& map_;
  const char* partStart_;
};

// A problem policy for a scan that sees the map a block at a time: a problem only stops it;
// which problem it is (and its line) is found by scanning the whole map again.
struct StreamedMapProblems {
  void Broken(const char*, const char*, const std::string&) {}
  void CutByMarker(const char*) {}
  void BadField(const char*, const char*, bool) {}
};

// Scans the lines of the line-number part from `p` (the start of a line) to `end`, handing
// sections and entries to the sink. `more` tells that the text may go on after `end`: a line
// that is not complete before `end` then stops the scan with NeedMore, `p` at its start.
template <class Problems, class Sink>
ScanStop ScanLines(const char*& p, const char* const end, const MapText& map, const bool more, Problems& problems,
                   Sink& sink) {
  for (;;) {
    if (p == end) {
      if (more) return ScanStop::NeedMore;
      problems.Broken(p, p, "");
      return ScanStop::Problem;
    }
    if (*p == '\r') {  // an empty line
      if (end - p < 2 && more) return ScanStop::NeedMore;
      if (end - p < 2 || p[1] != '\n') {
        problems.Broken(p, p, "a CR without an LF after it");
        return ScanStop::Problem;
      }
      p += 2;
      continue;
    }
    {
      std::uint32_t lines[kEntriesPerLine];
      std::uint32_t addresses[kEntriesPerLine];
      // A map read whole lies in memory that no cache holds: ask for the lines ahead early.
      __builtin_prefetch(p + 1024);
      if (ReadCommonEntriesLine(p, end, lines, addresses)) {
        if constexpr (requires { sink.AddEntries(lines, addresses, kEntriesPerLine); }) {
          sink.AddEntries(lines, addresses, kEntriesPerLine);
        } else {
          for (std::size_t k = 0; k < kEntriesPerLine; ++k) sink.AddEntry(lines[k], addresses[k]);
        }
        p += kCommonLineLength + 2;
        continue;
      }
    }
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    // Whether the line ends in CR LF is known only once the byte after its CR is here.
    if (more && (cr == nullptr || end - cr < 2)) return ScanStop::NeedMore;
    const char* const lineEnd = cr != nullptr ? cr : end;
    const auto length = static_cast<std::size_t>(lineEnd - p);
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', length));
    const bool endsInCrLf = cr != nullptr && end - cr >= 2 && cr[1] == '\n' && lf == nullptr;
    // Where the end marker would have to be to stand in this line: it holds no line break.
    const char* const textEnd = lf != nullptr ? lf : lineEnd;

    if (length > kColumnOfColon && p[kColumnOfColon] == ':') {
      bool whole = endsInCrLf && length % kEntryLength == 0;
      bool colons = true;
      for (std::size_t at = kColumnOfColon; at < length; at += kEntryLength) colons &= p[at] == ':';
      if (!whole || !colons) {
        // Only a line like this can hold the end marker; otherwise it is read as before.
        if (const char* marker = map.MarkerIn(p, textEnd)) {
          problems.CutByMarker(marker);
          return ScanStop::Problem;
        }
        if (!whole) {
          problems.Broken(p, p,
                          endsInCrLf ? "an entries line of " + std::to_string(length) +
                                           " characters, not a whole number of 20-character entries"
                                     : "an entries line that does not end in CR LF");
          return ScanStop::Problem;
        }
      }
      for (const char* entry = p; entry < lineEnd; entry += kEntryLength) {
        std::uint32_t line = 0;
        std::uint32_t address = 0;
        if (!ParseLineField(entry, line)) {
          problems.BadField(p, entry, true);
          return ScanStop::Problem;
        }
        if (!ParseAddressField(entry + kAddressColumn, address)) {
          problems.BadField(p, entry, false);
          return ScanStop::Problem;
        }
        sink.AddEntry(line, address);
      }
      p = cr + 2;
      continue;
    }

    // Any other line: the end marker, or a section header.
    if (const char* marker = map.MarkerIn(p, textEnd)) {
      if (marker == p) return ScanStop::Finished;
      problems.CutByMarker(marker);
      return ScanStop::Problem;
    }
    const std::string_view header(p, length);
    const auto broken = [&](const char* at, std::string what) {
      problems.Broken(p, at, std::move(what));
      return ScanStop::Problem;
    };
    if (!header.starts_with(kSectionStart)) return broken(p, "a line that is neither a section header nor entries");
    const std::size_t open = header.find('(');
    const std::size_t close = open == std::string_view::npos ? open : header.find(')', open + 1);
    if (close == std::string_view::npos)
      return broken(p, "a section header without \"(\" and \")\" around the source file");
    if (!endsInCrLf) return broken(p, "a section header that does not end in CR LF");
    // The empty line below a header belongs to it.
    const char* next = cr + 2;
    if (end - next < 2 && more) return ScanStop::NeedMore;
    if (end - next < 2 || next[0] != '\r' || next[1] != '\n') return broken(next, "no empty line below the section header");
    sink.BeginSection(FileNamePart(header.substr(open + 1, close - open - 1)));
    p = next + 2;
  }
}

}  // namespace
}  // namespace scan_detail

template <class Sink>
std::optional<MapProblem> ScanLineNumbers(std::string_view mapText, std::string_view mapName,
                                          HostVersion version, Sink& sink) {
  using namespace scan_detail;
  const MapText map(mapText, mapName, version);
  const char* p = FindText(map.begin(), map.end(), kSectionStart);
  if (p == nullptr) return map.NotDetailed();
  WholeMapProblems problems(map, p);
  ScanLines(p, map.end(), map, false, problems, sink);
  return problems.found;
}

template <class Sink>
bool ScanLineNumbersInBlocks(platform::BlockReader& reader, HostVersion version, Sink& sink) {
  using namespace scan_detail;
  reader.Refill(reader.begin());
  // The first section header, which may straddle two blocks.
  const char* p = nullptr;
  for (;;) {
    p = FindText(reader.begin(), reader.end(), kSectionStart);
    if (p != nullptr) break;
    if (reader.AtEnd()) return false;
    const std::size_t overlap = std::min<std::size_t>(kSectionStart.size() - 1, reader.end() - reader.begin());
    reader.Refill(reader.end() - overlap);
  }
  StreamedMapProblems problems;
  for (;;) {
    // The marker is looked for only within lines, so the view needs no more than this block.
    const MapText view({reader.begin(), static_cast<std::size_t>(reader.end() - reader.begin())}, {}, version);
    switch (ScanLines(p, reader.end(), view, !reader.AtEnd(), problems, sink)) {
      case ScanStop::Finished:
        return true;
      case ScanStop::Problem:
        return false;
      case ScanStop::NeedMore:
        reader.Refill(p);
        p = reader.begin();
        break;
    }
  }
}

template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion, TableWriter&);
template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion, IgnoringSink&);
template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion, CountingSink&);
template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion, KeepingSink&);
template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, TableWriter&);
template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, IgnoringSink&);
template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, CountingSink&);

}  // namespace linetable
