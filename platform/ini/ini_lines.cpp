/*
 * Cuts INI text into lines and finds sections, keys and values in it as views and offsets.
 * SplitLines sets the bounds of each line and has Classify fill in the rest; FindSection,
 * SectionEnd and FindKey then search that vector by index, and Unquote and ParseInteger interpret
 * a raw value. No state is kept between calls, but names and values point into the text, so it
 * must outlive the lines.
 */
#include "platform/ini/ini_lines.h"

#include "platform/text/ascii_text.h"

namespace platform::ini {
namespace {

// Fills in kind, name and value of a line whose bounds are set.
void Classify(std::string_view text, Line& line) {
  std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  content = content.substr(0, content.find('\0'));
  const std::string_view trimmed = Trim(content);
  if (trimmed.empty()) return;
  if (trimmed.front() == ';') {
    line.kind = LineKind::Comment;
    return;
  }
  if (trimmed.front() == '[') {
    // The name ends at the last ']' ("[a]b]" is "a]b"); whatever follows it is ignored.
    // Without a ']' the line is neither a header nor a key.
    const auto close = trimmed.rfind(']');
    if (close == std::string_view::npos) return;
    line.kind = LineKind::Header;
    // For "[]" `close` is 1, which gives length 0 and an empty name.
    line.name = Trim(trimmed.substr(1, close - 1));
    return;
  }
  // Searched in the untrimmed content, so that positions can be turned into offsets in the text.
  const auto equals = content.find('=');
  if (equals == std::string_view::npos) return;
  line.kind = LineKind::Key;
  line.name = Trim(content.substr(0, equals));
  std::size_t value = equals + 1;
  while (value < content.size() && IsBlank(content[value])) ++value;
  // With "  Key = old  " starting at offset 5, '=' is at 6 and the value at 8, so valueBegin is
  // 13.
  line.valueBegin = line.begin + value;
  line.rawValue = Trim(content.substr(value));
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above both bases, so the caller's one comparison rejects it, just as it rejects 'a' (10) in
  // decimal.
  return 99;
}

}  // namespace

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    Line mark;
    mark.contentEnd = mark.end = pos = 3;
    lines.push_back(mark);
  }
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    line.contentEnd = pos;
    if (pos < text.size()) {
      // Steps over the CR of a CR LF pair; the next line steps over the LF, or over a lone CR or
      // LF.
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
    }
    line.end = pos;
    Classify(text, line);
    lines.push_back(line);
  }
  // Lines before the first header belong to no section and cannot be read.
  for (Line& line : lines) {
    if (line.kind == LineKind::Header) break;
    if (line.kind == LineKind::Key) line.kind = LineKind::Other;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool NamesEqual(std::string_view a, std::string_view b) { return AsciiIEquals(a, b); }

std::string_view Unquote(std::string_view rawValue) {
  // A lone quote is both first and last character; without the size check it would be taken for a
  // pair and lost.
  if (rawValue.size() >= 2 && (rawValue.front() == '"' || rawValue.front() == '\'') &&
      rawValue.back() == rawValue.front())
    return rawValue.substr(1, rawValue.size() - 2);
  return rawValue;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t i = 0;
  // The host's conversion skips only these; a form feed or 0x1A makes the text no integer.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\v')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= static_cast<int>(base)) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    // Checked after each digit, so the value is at most 0xFFFFFFFF before the next step and cannot
    // overflow 64 bits, however long the text.
    if (value > limit) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  // Unsigned negation wraps: 0x80000000 stays as it is and becomes -2147483648, where negating a
  // signed value would overflow.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == LineKind::Header && NamesEqual(lines[i].name, section)) return i;
  return lines.size();
}

std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != LineKind::Header) ++i;
  return i;
}

std::size_t FindKey(const std::vector<Line>& lines, std::size_t from, std::size_t to,
                    std::string_view key) {
  for (std::size_t i = from; i < to; ++i)
    if (lines[i].kind == LineKind::Key && NamesEqual(lines[i].name, key)) return i;
  // Callers compare with the end they passed in, not with lines.size().
  return to;
}

}  // namespace platform::ini
