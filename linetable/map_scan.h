// Scans the line-number part of a linker map and hands its sections and entries to a sink.
//
// The part starts at the first "Line numbers for " of the map and ends at the first end marker
// of the host version after it. Every line ends in CR LF; empty lines may stand anywhere. A
// section header
//   Line numbers for Unit1(C:\Src\Unit1.pas) segment .text
// is followed by one empty line and then entries lines, each holding whole 20-character entries:
//   "    28 0001:00044F24" = line number (6, right-aligned), blank, segment, ":", offset (8 hex).
// A line is an entries line when its character 11 is ":".
//
// One forward pass: the end marker is looked for only in lines that can hold it (a 20-character
// window of well-formed entries always holds a ":", which no marker has), so the text is read
// once, and a second search runs only to tell a broken layout from a missing end marker.
// The scanner knows nothing of what the sink does with the entries; the sink is a template
// parameter so that the per-entry call costs nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "linetable/line_table.h"
#include "linetable/module_paths.h"

namespace linetable {

namespace scan_detail {

inline constexpr std::string_view kSectionStart = "Line numbers for ";
inline constexpr std::size_t kEntryLength = 20;
inline constexpr std::size_t kLineField = 6;
inline constexpr std::size_t kColumnOfColon = 11;
inline constexpr std::size_t kAddressColumn = 12;
inline constexpr std::size_t kAddressField = 8;

// Character classes for the number fields: a digit's value, kBlank, or kOther.
inline constexpr std::uint8_t kBlank = 0x40;
inline constexpr std::uint8_t kOther = 0x80;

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
inline constexpr std::array<std::uint8_t, 256> kDecimal = DigitTable(10);
inline constexpr std::array<std::uint8_t, 256> kHex = DigitTable(16);

// The general readers, as the host's run-time library reads numbers.
bool ParseDecimalSlow(const char* p, std::size_t n, std::uint32_t& value);
bool ParseHexSlow(const char* p, std::size_t n, std::uint32_t& value);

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

// First occurrence of `pattern` in [from, to), or nullptr.
const char* Find(const char* from, const char* to, std::string_view pattern);

// The scan's view of the map, and the problems it reports about it.
class MapText {
 public:
  MapText(std::string_view text, std::string_view mapName, HostVersion version)
      : text_(text), mapName_(mapName), marker_(EndMarker(version)) {}

  const char* begin() const { return text_.data(); }
  const char* end() const { return text_.data() + text_.size(); }
  // The end marker in [from, to), or nullptr.
  const char* MarkerIn(const char* from, const char* to) const { return Find(from, to, marker_); }

  MapProblem NotDetailed() const;
  // The part breaks the layout at `at` (a line starting at `lineStart`): a problem about that
  // line when an end marker follows, or else the missing end marker (counted from `partStart`).
  MapProblem Broken(const char* partStart, const char* lineStart, const char* at, std::string what) const;
  // An end marker at `marker` cuts the line starting at `lineStart`.
  MapProblem CutByMarker(const char* marker) const;
  // A number field of an entry is not a number: ConversionError naming the map line and the
  // entry, or the missing end marker when none follows (which the host reports first).
  MapProblem BadField(const char* partStart, const char* lineStart, const char* entry, bool lineField) const;

 private:
  std::uint64_t LineOf(const char* at) const;
  MapProblem NoEndMarker(const char* partStart) const;

  std::string_view text_;
  std::string_view mapName_;
  std::string_view marker_;
};

}  // namespace scan_detail

// Scans the line-number part of `mapText` (a whole map; nothing beyond it is read) and calls
// sink.BeginSection(fileName) for each section header and sink.AddEntry(line, address) for each
// entry, in map order. Returns nullopt when the part was read to its end marker, or else the
// problem (the sink may then have seen part of the map). Throws platform::ConversionError,
// naming `mapName`, the map line and the field, when a line number or address is not a number.
template <class Sink>
std::optional<MapProblem> ScanLineNumbers(std::string_view mapText, std::string_view mapName,
                                          HostVersion version, Sink& sink) {
  using namespace scan_detail;
  const MapText map(mapText, mapName, version);
  const char* const partStart = Find(map.begin(), map.end(), kSectionStart);
  if (partStart == nullptr) return map.NotDetailed();
  const char* const end = map.end();
  const char* p = partStart;
  for (;;) {
    if (p == end) return map.Broken(partStart, p, p, "");
    if (*p == '\r') {  // an empty line
      if (end - p < 2 || p[1] != '\n') return map.Broken(partStart, p, p, "a CR without an LF after it");
      p += 2;
      continue;
    }
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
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
        if (const char* marker = map.MarkerIn(p, textEnd)) return map.CutByMarker(marker);
        if (!whole) {
          return map.Broken(partStart, p, p,
                            endsInCrLf ? "an entries line of " + std::to_string(length) +
                                             " characters, not a whole number of 20-character entries"
                                       : "an entries line that does not end in CR LF");
        }
      }
      for (const char* entry = p; entry < lineEnd; entry += kEntryLength) {
        std::uint32_t line = 0;
        std::uint32_t address = 0;
        if (!ParseLineField(entry, line)) return map.BadField(partStart, p, entry, true);
        if (!ParseAddressField(entry + kAddressColumn, address)) return map.BadField(partStart, p, entry, false);
        sink.AddEntry(line, address);
      }
      p = cr + 2;
      continue;
    }

    // Any other line: the end marker, or a section header.
    if (const char* marker = map.MarkerIn(p, textEnd)) {
      if (marker == p) return std::nullopt;
      return map.CutByMarker(marker);
    }
    const std::string_view header(p, length);
    if (!header.starts_with(kSectionStart)) return map.Broken(partStart, p, p, "a line that is neither a section header nor entries");
    const std::size_t open = header.find('(');
    const std::size_t close = open == std::string_view::npos ? open : header.find(')', open + 1);
    if (close == std::string_view::npos)
      return map.Broken(partStart, p, p, "a section header without \"(\" and \")\" around the source file");
    if (!endsInCrLf) return map.Broken(partStart, p, p, "a section header that does not end in CR LF");
    // The empty line below a header belongs to it.
    const char* next = cr + 2;
    if (end - next < 2 || next[0] != '\r' || next[1] != '\n')
      return map.Broken(partStart, p, next, "no empty line below the section header");
    sink.BeginSection(FileNamePart(header.substr(open + 1, close - open - 1)));
    p = next + 2;
  }
}

}  // namespace linetable
