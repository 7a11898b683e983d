#include "linetable/map_scan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "platform/errors.h"

namespace linetable::scan_detail {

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
}  // namespace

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

const char* Find(const char* from, const char* to, std::string_view pattern) {
  if (from >= to) return nullptr;
#if defined(__GLIBC__)
  return static_cast<const char*>(memmem(from, static_cast<std::size_t>(to - from), pattern.data(), pattern.size()));
#else
  const char* hit = std::search(from, to, std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
  return hit == to ? nullptr : hit;
#endif
}

std::uint64_t MapText::LineOf(const char* at) const {
  // Counting lines only for a problem keeps the scan itself free of it.
  return 1 + static_cast<std::uint64_t>(std::count(begin(), at, '\n'));
}

MapProblem MapText::NotDetailed() const {
  return {MapWarning::NotDetailed, std::string(mapName_), 0,
          "no \"Line numbers for \" in the map: it is not a detailed map"};
}

MapProblem MapText::NoEndMarker(const char* partStart) const {
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(partStart),
          "no \"" + std::string(marker_) + "\" after the first \"Line numbers for \" on this line"};
}

MapProblem MapText::Broken(const char* partStart, const char* lineStart, const char* at, std::string what) const {
  if (MarkerIn(lineStart, end()) == nullptr) return NoEndMarker(partStart);
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(at), std::move(what)};
}

MapProblem MapText::CutByMarker(const char* marker) const {
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(marker),
          "\"" + std::string(marker_) + "\" in the middle of a line of the line-number part"};
}

MapProblem MapText::BadField(const char* partStart, const char* lineStart, const char* entry, bool lineField) const {
  if (MarkerIn(lineStart, end()) == nullptr) return NoEndMarker(partStart);
  const std::string field = "entry " + std::to_string(static_cast<std::size_t>(entry - lineStart) / kEntryLength + 1) +
                            (lineField ? ": line number" : ": address");
  const char* found = lineField ? entry : entry + kAddressColumn;
  const std::size_t length = lineField ? kLineField : kAddressField;
  throw platform::ConversionError(std::string(mapName_), LineOf(entry), field, std::string(found, length),
                                  Quoted(found, length) + (lineField ? " is not a decimal number" : " is not hexadecimal"));
}

}  // namespace linetable::scan_detail
