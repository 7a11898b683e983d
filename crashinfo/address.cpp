#include "crashinfo/address.h"

#include <cstdio>

namespace crashinfo {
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

// `digits` hex digits; nullopt when they do not fit `most` (leading zeros are fine).
std::optional<std::uint64_t> HexNumber(std::string_view digits, std::uint64_t most = UINT32_MAX) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (value > (most - HexValue(c)) / 16) return std::nullopt;
    value = value * 16 + HexValue(c);
  }
  return value;
}

// A character of a module's name as crash reports write it: anything but blanks and control
// characters, quotes, brackets and ",;=+|" (bytes beyond ASCII count: names are in the
// system's code page).
bool IsModuleNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= ' ' || u == 0x7F) return false;
  for (const char stop : std::string_view("\"'`()[]{}<>,;=+|")) {
    if (c == stop) return false;
  }
  return true;
}

// The module's name without its folder ("C:\App\Tools.dll" -> "Tools.dll").
std::string_view WithoutFolder(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The largest value a "$" or "0x" form may have when read as `meaning` says.
std::uint64_t MostFor(HexMeaning meaning) { return meaning == HexMeaning::Absolute ? UINT64_MAX : UINT32_MAX; }

AddressKind KindFor(HexMeaning meaning) {
  return meaning == HexMeaning::Absolute ? AddressKind::Absolute : AddressKind::CodeOffset;
}

bool HasHexPrefix(std::string_view text, std::size_t pos) {
  return text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X');
}

// The prefixed form that starts exactly at `pos` and ends where its digits end: its length and
// value, or nullopt. Typed by hand, a segment has 1 to 4 digits and its offset 1 to 8; in
// running text (`mapLayout`) only the map's own 4:8 layout counts, so that times of day such
// as "12:30:45" are not taken for addresses.
std::optional<AddressMatch> PrefixedAt(std::string_view text, std::size_t pos, bool mapLayout, HexMeaning meaning) {
  std::size_t digitsAt = 0;
  AddressKind kind = AddressKind::CodeOffset;
  std::uint64_t most = UINT32_MAX;
  if (text[pos] == '$') {
    digitsAt = pos + 1;
    kind = KindFor(meaning);
    most = MostFor(meaning);
  } else if (HasHexPrefix(text, pos)) {
    digitsAt = pos + 2;
    kind = KindFor(meaning);
    most = MostFor(meaning);
  } else {
    const std::size_t segment = HexRun(text, pos);
    if (segment == 0 || segment > 4 || pos + segment >= text.size() || text[pos + segment] != ':') {
      return std::nullopt;
    }
    digitsAt = pos + segment + 1;
    if (mapLayout && (segment != 4 || HexRun(text, digitsAt) != 8)) return std::nullopt;
  }
  const std::size_t digits = HexRun(text, digitsAt);
  const auto value = HexNumber(text.substr(digitsAt, digits), most);
  if (!value) return std::nullopt;
  return AddressMatch{pos, digitsAt + digits - pos, WrittenAddress{kind, {}, *value}};
}

// MODULE+0xOFFSET whose "+" is at `plus`, its name starting no earlier than `from`: the whole
// form, or nullopt. In running text the name is the run of name characters before the "+";
// given alone (`alone`), everything from `from` is the name, blanks included ("C:\Program
// Files\Shop\Tools.dll"), but for control characters and "+".
std::optional<AddressMatch> ModuleOffsetAt(std::string_view text, std::size_t plus, std::size_t from,
                                           bool alone = false) {
  if (!HasHexPrefix(text, plus + 1)) return std::nullopt;
  std::size_t start = plus;
  const auto inName = [alone](char c) {
    return alone ? static_cast<unsigned char>(c) >= ' ' && c != 0x7F && c != '+' : IsModuleNameChar(c);
  };
  while (start > from && inName(text[start - 1])) --start;
  const std::string_view module = WithoutFolder(text.substr(start, plus - start));
  if (module.empty()) return std::nullopt;
  const std::size_t digits = HexRun(text, plus + 3);
  const auto value = HexNumber(text.substr(plus + 3, digits));
  if (!value) return std::nullopt;
  return AddressMatch{start, plus + 3 + digits - start, WrittenAddress{AddressKind::ModuleOffset, module, *value}};
}

}  // namespace

std::optional<WrittenAddress> ParseWrittenAddress(std::string_view text, HexMeaning meaning) {
  if (text.empty()) return std::nullopt;
  if (const std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
    const auto match = ModuleOffsetAt(text, plus, 0, true);
    if (match && match->pos == 0 && match->length == text.size()) return match->address;
    return std::nullopt;
  }
  if (const auto match = PrefixedAt(text, 0, false, meaning); match && match->length == text.size()) {
    return match->address;
  }
  if (HexRun(text, 0) != text.size()) return std::nullopt;
  const auto value = HexNumber(text, MostFor(meaning));
  if (!value) return std::nullopt;
  return WrittenAddress{KindFor(meaning), {}, *value};
}

std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  const auto address = ParseWrittenAddress(text, HexMeaning::CodeOffset);
  if (!address || address->kind != AddressKind::CodeOffset) return std::nullopt;
  return static_cast<std::uint32_t>(address->value);
}

std::vector<AddressMatch> FindAddresses(std::string_view line, HexMeaning meaning) {
  std::vector<AddressMatch> found;
  std::size_t pos = 0;
  std::size_t after = 0;  // end of the last form found: a module's name starts no earlier
  while (pos < line.size()) {
    if (line[pos] == '+') {
      if (const auto match = ModuleOffsetAt(line, pos, after)) {
        const std::size_t end = match->pos + match->length;
        if (end == line.size() || !IsWordChar(line[end])) {
          found.push_back(*match);
          pos = after = end;
          continue;
        }
      }
      ++pos;
      continue;
    }
    const bool boundaryBefore = pos == 0 || !IsWordChar(line[pos - 1]);
    // "$" itself is not a word character, so "x$1F" still holds "$1F"; the digit forms need a
    // clean start so that "a0x1F" or "12340001:0000" yield nothing.
    if (line[pos] == '$' || boundaryBefore) {
      if (const auto match = PrefixedAt(line, pos, true, meaning)) {
        const std::size_t end = pos + match->length;
        if (end == line.size() || !IsWordChar(line[end])) {
          found.push_back(*match);
          pos = after = end;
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

std::string Hex0x(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace crashinfo
