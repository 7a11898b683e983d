#include "tools/quillhook/address.h"

#include <cstdio>

namespace quillhook {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsWordChar(char c) {
  return IsHexDigit(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_';
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Number of hex digits starting at `pos`.
std::size_t HexRun(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && IsHexDigit(text[pos + n])) ++n;
  return n;
}

// `digits` hex digits; nullopt when they do not fit 32 bits (leading zeros are fine).
std::optional<std::uint32_t> HexNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    value = value * 16 + HexValue(c);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool HasHexPrefix(std::string_view text, std::size_t pos) {
  return text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X');
}

// The prefixed form that starts exactly at `pos` and ends where its digits end: its length and
// offset, or nullopt. Typed by hand, a segment has 1 to 4 digits and its offset 1 to 8; in
// running text (`mapLayout`) only the map's own 4:8 layout counts, so that times of day such
// as "12:30:45" are not taken for addresses.
std::optional<AddressMatch> PrefixedAt(std::string_view text, std::size_t pos, bool mapLayout) {
  std::size_t digitsAt = 0;
  if (text[pos] == '$') {
    digitsAt = pos + 1;
  } else if (HasHexPrefix(text, pos)) {
    digitsAt = pos + 2;
  } else {
    const std::size_t segment = HexRun(text, pos);
    if (segment == 0 || segment > 4 || pos + segment >= text.size() || text[pos + segment] != ':') {
      return std::nullopt;
    }
    digitsAt = pos + segment + 1;
    if (mapLayout && (segment != 4 || HexRun(text, digitsAt) != 8)) return std::nullopt;
  }
  const std::size_t digits = HexRun(text, digitsAt);
  const auto value = HexNumber(text.substr(digitsAt, digits));
  if (!value) return std::nullopt;
  return AddressMatch{pos, digitsAt + digits - pos, *value};
}

}  // namespace

std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (const auto match = PrefixedAt(text, 0, false); match && match->length == text.size()) {
    return match->offset;
  }
  if (HexRun(text, 0) == text.size()) return HexNumber(text);
  return std::nullopt;
}

std::vector<AddressMatch> FindAddresses(std::string_view line) {
  std::vector<AddressMatch> found;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const bool boundaryBefore = pos == 0 || !IsWordChar(line[pos - 1]);
    // "$" itself is not a word character, so "x$1F" still holds "$1F"; the digit forms need a
    // clean start so that "a0x1F" or "12340001:0000" yield nothing.
    if (line[pos] == '$' || boundaryBefore) {
      if (const auto match = PrefixedAt(line, pos, true)) {
        const std::size_t end = pos + match->length;
        if (end == line.size() || !IsWordChar(line[end])) {
          found.push_back(*match);
          pos = end;
          continue;
        }
      }
    }
    ++pos;
  }
  return found;
}

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace quillhook
