#include "linetable/map_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "linetable/module_paths.h"
#include "platform/errors.h"

namespace linetable {

namespace {

constexpr std::string_view kSectionStart = "Line numbers for ";
constexpr std::size_t kEntryLength = 20;
constexpr std::size_t kLineField = 6;
constexpr std::size_t kColumnOfColon = 11;
constexpr std::size_t kAddressColumn = 12;
constexpr std::size_t kAddressField = 8;

// Character classes for the number fields: a digit's value, kBlank, or kOther.
constexpr std::uint8_t kBlank = 0x40;
constexpr std::uint8_t kOther = 0x80;

constexpr std::array<std::uint8_t, 256> DigitTable(int base) {
  std::array<std::uint8_t, 256> table{};
  table.fill(kOther);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  if (base == 16) {
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  }
  table[' '] = kBlank;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecimal = DigitTable(10);
constexpr std::array<std::uint8_t, 256> kHex = DigitTable(16);

// Decimal with leading blanks and an optional sign, as the host's run-time library reads it.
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

// The line field as the linker writes it, blanks then digits, without a branch per character;
// anything else takes the general path.
inline bool ParseLineField(const char* p, std::uint32_t& value) {
  std::uint32_t v = 0;
  unsigned blanks = 0;
  unsigned classes = 0;
  for (std::size_t i = 0; i < kLineField; ++i) {
    const std::uint8_t d = kDecimal[static_cast<unsigned char>(p[i])];
    classes |= d;
    blanks |= unsigned{d == kBlank} << i;
    v = v * 10 + (d & 0x0F);  // a blank counts as 0, which is harmless before the digits
  }
  // Digits and blanks only, the blanks all in front, and at least one digit.
  if ((classes & kOther) == 0 && (blanks & (blanks + 1)) == 0 && blanks != 0x3F) {
    value = v;
    return true;
  }
  return ParseDecimalSlow(p, kLineField, value);
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Hexadecimal after blanks around it are trimmed, as the host reads "$" followed by the field.
bool ParseHexSlow(const char* p, std::size_t n, std::uint32_t& value) {
  while (n > 0 && IsBlank(*p)) ++p, --n;
  while (n > 0 && IsBlank(p[n - 1])) --n;
  if (n == 0) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t digit = kHex[static_cast<unsigned char>(p[i])];
    if (digit > 15) return false;
    v = v << 4 | digit;  // at most eight digits: no overflow
  }
  value = v;
  return true;
}

// The address field: eight hexadecimal digits as the linker writes them, or the general path.
inline bool ParseAddressField(const char* p, std::uint32_t& value) {
  std::uint32_t v = 0;
  unsigned classes = 0;
  for (std::size_t i = 0; i < kAddressField; ++i) {
    const std::uint8_t d = kHex[static_cast<unsigned char>(p[i])];
    classes |= d;
    v = v << 4 | (d & 0x0F);
  }
  if ((classes & (kBlank | kOther)) == 0) {
    value = v;
    return true;
  }
  return ParseHexSlow(p, kAddressField, value);
}

// The field as it stands in the map, quoted, with bytes that would not print shown as \xNN.
std::string Quoted(const char* p, std::size_t n) {
  std::string out = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < ' ' || c == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// First occurrence of `pattern` in `text` at or after `from`. The end marker begins with a
// letter that hexadecimal addresses are full of, so a plain character scan would stop at
// nearly every entry; a skip-table search does not.
std::size_t Find(std::string_view text, std::string_view pattern, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
#if defined(__GLIBC__)
  const void* hit = memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
#else
  const auto it = std::search(text.begin() + from, text.end(),
                              std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
#endif
}

class PartReader {
 public:
  PartReader(std::string_view text, std::string_view mapName, TableWriter& writer)
      : text_(text), mapName_(mapName), writer_(writer) {}

  // Parses [begin, end) of the map text; false when it does not follow the layout.
  bool Read(const char* p, const char* end) {
    while (p < end) {
      if (*p == '\r') {  // an empty line
        if (end - p < 2 || p[1] != '\n') return false;
        p += 2;
        continue;
      }
      const auto* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
      if (cr == nullptr || end - cr < 2 || cr[1] != '\n') return false;
      const std::size_t length = cr - p;
      if (std::memchr(p, '\n', length) != nullptr) return false;  // a line ending in LF alone
      if (length > kColumnOfColon && p[kColumnOfColon] == ':') {
        if (!ReadEntries(p, length)) return false;
        p = cr + 2;
      } else {
        if (!ReadHeader(p, length)) return false;
        // The empty line below a header belongs to it.
        const char* next = cr + 2;
        if (end - next < 2 || next[0] != '\r' || next[1] != '\n') return false;
        p = next + 2;
      }
    }
    return true;
  }

 private:
  bool ReadHeader(const char* p, std::size_t length) {
    const std::string_view line(p, length);
    if (!line.starts_with(kSectionStart)) return false;
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) return false;
    const std::size_t close = line.find(')', open + 1);
    if (close == std::string_view::npos) return false;
    writer_.BeginSection(FileNamePart(line.substr(open + 1, close - open - 1)));
    return true;
  }

  bool ReadEntries(const char* p, std::size_t length) {
    if (length % kEntryLength != 0) return false;
    for (std::size_t at = 0; at < length; at += kEntryLength) {
      const char* entry = p + at;
      std::uint32_t line = 0;
      std::uint32_t address = 0;
      if (!ParseLineField(entry, line)) {
        Fail(entry, at, "line number " + Quoted(entry, kLineField) + " is not a decimal number");
      }
      if (!ParseAddressField(entry + kAddressColumn, address)) {
        Fail(entry, at,
             "address " + Quoted(entry + kAddressColumn, kAddressField) + " is not hexadecimal");
      }
      writer_.AddEntry(line, address);
    }
    return true;
  }

  [[noreturn]] void Fail(const char* entry, std::size_t offsetInLine, const std::string& what) {
    // Counting lines only here keeps the parse itself free of it.
    const auto mapLine = 1 + std::count(text_.data(), entry, '\n');
    throw platform::ConversionError(std::string(mapName_) + ":" + std::to_string(mapLine) +
                                    ": entry " + std::to_string(offsetInLine / kEntryLength + 1) +
                                    ": " + what);
  }

  std::string_view text_;
  std::string_view mapName_;
  TableWriter& writer_;
};

// Puts the writer back where it was unless the record was completed.
class WriterMark {
 public:
  explicit WriterMark(TableWriter& writer) : writer_(writer), mark_(writer.Position()) {}
  ~WriterMark() {
    if (!kept_) writer_.Rewind(mark_);
  }
  void Keep() { kept_ = true; }

 private:
  TableWriter& writer_;
  TableWriter::Mark mark_;
  bool kept_ = false;
};

}  // namespace

std::optional<int> ReadModuleRecord(std::string_view mapText, std::string_view mapName,
                                    std::string_view moduleName, HostVersion version,
                                    TableWriter& writer) {
  const std::size_t start = Find(mapText, kSectionStart, 0);
  if (start == std::string_view::npos) return kWarnNotDetailed;
  const std::size_t end = Find(mapText, EndMarker(version), start);
  if (end == std::string_view::npos) return kWarnCorrupted;

  WriterMark mark(writer);
  // Section records take a byte or two per 20-character entry.
  writer.ReserveMore(moduleName.size() + 5 + (end - start) / 12);
  writer.BeginModule(moduleName);
  PartReader reader(mapText, mapName, writer);
  if (!reader.Read(mapText.data() + start, mapText.data() + end)) return kWarnCorrupted;
  writer.EndModule();
  mark.Keep();
  return std::nullopt;
}

}  // namespace linetable
