// The text of an INI file, cut into lines and read the way Windows' private-profile functions
// read it: the lowest of the three INI layers (lines; the document in memory, ini_document.h;
// the file on disk, ini_file.h). Works on a view of the bytes and never reads past its end;
// the editing in ini_document.cpp uses the offsets to change single lines in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::ini {

enum class LineKind {
  Other,    // blank, text without '=', a '[' line without ']', anything before the first header
  Header,   // "[name]" (the name ends at the line's last ']')
  Key,      // "name=value"
  Comment,  // first non-blank character ';'
};

struct Line {
  LineKind kind = LineKind::Other;
  std::size_t begin = 0;       // offset of the line's first byte
  std::size_t contentEnd = 0;  // offset just past the line's last byte before its line end
  std::size_t end = 0;         // offset just past its line end (== contentEnd on the last line without one)
  std::string_view name;       // Header: section name; Key: key name (both trimmed)
  std::string_view rawValue;   // Key: value as it stands, trimmed, quotes not yet removed
  std::size_t valueBegin = 0;  // Key: offset where the value starts (after '=' and blanks)
};

// What Windows' reader trims from the ends of names and values: space, tab, vertical tab, form
// feed and 0x1A (the old end-of-file mark).
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

// `s` without the blanks at its ends.
std::string_view Trim(std::string_view s);

// Every line of the text, in order. CR LF, LF and CR each end a line. A UTF-8 byte-order mark
// at the start is a line of its own (kind Other, no line end), so that the first real line
// reads as if it were not there and edits keep the mark. A zero byte ends what is read of its
// line (a header or key is classified by the bytes before it), as on Windows.
std::vector<Line> SplitLines(std::string_view text);

// Section and key names compare without regard to (ASCII) letter case.
bool NamesEqual(std::string_view a, std::string_view b);

// The value a reader sees: one outermost pair of matching quotes (" or ') removed.
std::string_view Unquote(std::string_view rawValue);

// The run-time library's integer conversion: leading blanks, an optional sign, then decimal
// digits or hexadecimal digits after "$" or "0x"; nothing else may follow. Decimal must fit
// 32 signed bits; hexadecimal may use all 32 bits ("$FFFFFFFF" is -1). nullopt when invalid.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Index of the first header line named `section`, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section);
// Index of the header line after `header` (or lines.size()): the end of its section.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header);
// Index of the first key line named `key` in [from, to), or `to`.
std::size_t FindKey(const std::vector<Line>& lines, std::size_t from, std::size_t to,
                    std::string_view key);

}  // namespace platform::ini
