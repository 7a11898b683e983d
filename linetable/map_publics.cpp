#include "linetable/map_publics.h"

namespace linetable {
namespace {

// The next line of `text` from `at`, without its LF or its CR LF; `at` moves past the line end.
std::string_view NextLine(std::string_view text, std::size_t& at) {
  const std::size_t lf = text.find('\n', at);
  const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
  std::string_view line = text.substr(at, end - at);
  at = lf == std::string_view::npos ? text.size() : lf + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool ReadHex(std::string_view digits, std::uint32_t& value) {
  value = 0;
  for (const char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else return false;
    value = value << 4 | digit;  // at most eight digits: no overflow
  }
  return true;
}

// " SSSS:OOOOOOOO   NAME" (leading blanks of any number); nullopt for a line of any other form.
std::optional<PublicSymbol> ReadPublic(std::string_view line) {
  line = TrimBlanks(line);
  constexpr std::size_t kAddress = 13;  // "SSSS:OOOOOOOO"
  if (line.size() <= kAddress + 1 || line[4] != ':' || (line[kAddress] != ' ' && line[kAddress] != '\t'))
    return std::nullopt;
  std::uint32_t segment = 0, offset = 0;
  if (!ReadHex(line.substr(0, 4), segment) || !ReadHex(line.substr(5, 8), offset)) return std::nullopt;
  const std::string_view name = TrimBlanks(line.substr(kAddress));
  if (name.empty() || name.find('\r') != std::string_view::npos) return std::nullopt;
  return PublicSymbol{static_cast<std::uint16_t>(segment), offset, std::string(name)};
}

// Whether `line` is the heading "Address   Publics by Value", blanks around and between.
bool IsHeading(std::string_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with("Address") || !line.ends_with(kPublicsByValue)) return false;
  return line.size() > kPublicsByValue.size() + 7 &&
         TrimBlanks(line.substr(7, line.size() - 7 - kPublicsByValue.size())).empty();
}

}  // namespace

std::optional<std::vector<PublicSymbol>> ReadPublicsByValue(std::string_view mapText) {
  std::size_t at = 0;
  for (;;) {
    if (at >= mapText.size()) return std::nullopt;
    // Only a line that holds the heading's words is looked at more closely.
    const std::size_t found = mapText.find(kPublicsByValue, at);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t lineStart = mapText.rfind('\n', found);
    at = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    if (IsHeading(NextLine(mapText, at))) break;
  }
  std::vector<PublicSymbol> publics;
  // Empty lines between the heading and the first public; then the publics, to the first line
  // that is not one.
  while (at < mapText.size()) {
    const std::string_view line = NextLine(mapText, at);
    if (publics.empty() && TrimBlanks(line).empty()) continue;
    std::optional<PublicSymbol> symbol = ReadPublic(line);
    if (!symbol) break;
    publics.push_back(std::move(*symbol));
  }
  return publics;
}

}  // namespace linetable
