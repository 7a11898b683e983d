// Reads split the text into lines each time (files are small); edits build the new text from
// the old one line by line, so that only the lines they concern change.
#include "platform/ini/ini_document.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text/ascii_text.h"
#include "platform/errors.h"
#include "platform/ini/ini_lines.h"
#include "platform/text/line_break.h"

namespace platform {
namespace {

using ini::Line;
using ini::LineKind;

// A name as the reader matches it: ASCII letters in lower case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The text shown in a message: quoted, with control characters spelled out.
std::string Shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool HoldsLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Control bytes in a name: besides line breaks, readers that trim more than blanks (a form feed,
// the old end-of-file mark 0x1A) would see another name, or another section, than was written.
bool HoldsControl(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool HasOuterBlanks(std::string_view text) {
  return !text.empty() && (ini::IsBlank(text.front()) || ini::IsBlank(text.back()));
}

void CheckSection(const std::string& file, std::string_view section) {
  const char* problem = nullptr;
  if (section.empty()) problem = "is empty";
  else if (HoldsLineBreakOrNul(section)) problem = "holds a line break or a zero byte";
  else if (HoldsControl(section)) problem = "holds a control character";
  else if (section.find(']') != std::string_view::npos) problem = "holds ']'";
  else if (HasOuterBlanks(section)) problem = "starts or ends with a blank, which would not read back";
  if (problem)
    throw UnstorableTextError(file, "section name " + Shown(section) + " " + problem);
}

void CheckKey(const std::string& file, std::string_view section, std::string_view key) {
  const char* problem = nullptr;
  if (key.empty()) problem = "is empty";
  else if (HoldsLineBreakOrNul(key)) problem = "holds a line break or a zero byte";
  else if (HoldsControl(key)) problem = "holds a control character";
  else if (key.find('=') != std::string_view::npos) problem = "holds '='";
  else if (key.front() == ';' || key.front() == '[') problem = "starts with ';' or '['";
  else if (HasOuterBlanks(key)) problem = "starts or ends with a blank, which would not read back";
  if (problem)
    throw UnstorableTextError(file, "[" + std::string(section) + "]: key name " + Shown(key) +
                                        " " + problem);
}

// The value as it goes into the file: inside double quotes when its blanks or its own
// quotes would otherwise be lost on reading.
std::string StoredValue(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (HoldsLineBreakOrNul(value))
    throw UnstorableTextError(file, "[" + std::string(section) + "] " + std::string(key) +
                                        ": value " + Shown(value) +
                                        " holds a line break or a zero byte");
  std::string stored;
  const bool quote = HasOuterBlanks(value) || ini::Unquote(value).size() != value.size();
  stored.reserve(value.size() + 2);
  if (quote) stored += '"';
  stored.append(value);
  if (quote) stored += '"';
  return stored;
}

std::string Erased(std::string_view text, const std::vector<Line>& lines,
                   const std::vector<bool>& drop) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) out.append(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
  return out;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool EndsWithLineEnd(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// The section's header line and the index just past its last line, or nothing.
struct SectionLines {
  std::vector<Line> lines;
  std::size_t header = 0;
  std::size_t end = 0;
  bool found = false;
};

SectionLines FindSectionLines(std::string_view text, std::string_view section) {
  SectionLines s;
  s.lines = ini::SplitLines(text);
  s.header = ini::FindSection(s.lines, ini::Trim(section));
  s.found = s.header != s.lines.size();
  if (s.found) s.end = ini::SectionEnd(s.lines, s.header);
  return s;
}

}  // namespace

IniSectionValues::IniSectionValues(const std::vector<IniValue>& values) {
  for (const IniValue& v : values) values_.try_emplace(Folded(v.key), v.value);
}

std::optional<std::string_view> IniSectionValues::Find(std::string_view key) const {
  const auto found = values_.find(Folded(ini::Trim(key)));
  if (found == values_.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::optional<std::int32_t> IniSectionValues::FindInteger(std::string_view key) const {
  const std::optional<std::string_view> value = Find(key);
  return value ? ini::ParseInteger(*value) : std::nullopt;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const SectionLines s = FindSectionLines(bytes_, section);
  const std::size_t found = s.found ? ini::FindKey(s.lines, s.header + 1, s.end, ini::Trim(key)) : 0;
  if (!s.found || found == s.end) {
    while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
    return std::string(defaultValue);
  }
  return std::string(ini::Unquote(s.lines[found].rawValue));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  return ini::ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniDocument::SectionExists(std::string_view section) const {
  return FindSectionLines(bytes_, section).found;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
  const SectionLines s = FindSectionLines(bytes_, section);
  return s.found && ini::FindKey(s.lines, s.header + 1, s.end, ini::Trim(key)) != s.end;
}

std::vector<std::string> IniDocument::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  for (IniValue& entry : ReadSectionValues(section)) keys.push_back(std::move(entry.key));
  return keys;
}

std::vector<IniValue> IniDocument::ReadSectionValues(std::string_view section) const {
  const SectionLines s = FindSectionLines(bytes_, section);
  std::vector<IniValue> values;
  if (!s.found) return values;
  // Only the first key of a name counts; later ones cannot be read.
  std::unordered_set<std::string> seen;
  for (std::size_t i = s.header + 1; i < s.end; ++i) {
    const Line& line = s.lines[i];
    if (line.kind == LineKind::Key && seen.insert(Folded(line.name)).second)
      values.push_back({std::string(line.name), std::string(ini::Unquote(line.rawValue))});
  }
  return values;
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteValues(section, {IniValue{std::string(key), std::string(value)}});
}

void IniDocument::WriteValues(std::string_view section, const std::vector<IniValue>& values) {
  CheckSection(name_, section);
  std::vector<std::string> stored;
  stored.reserve(values.size());
  for (const IniValue& v : values) {
    CheckKey(name_, section, v.key);
    stored.push_back(StoredValue(name_, section, v.key, v.value));
  }
  if (values.empty()) return;

  // As with one write after another: the first entry of a name decides where a new key goes and
  // how it is spelled, the last one its value.
  std::unordered_map<std::string, std::size_t> last;  // folded name -> index of its last entry
  std::vector<std::size_t> firsts;                     // index of each name's first entry
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto [at, inserted] = last.try_emplace(Folded(values[i].key), i);
    if (inserted) firsts.push_back(i);
    else at->second = i;
  }

  const std::string_view eol = LineBreakOf(bytes_);
  const SectionLines s = FindSectionLines(bytes_, section);
  std::string out;
  out.reserve(bytes_.size() + values.size() * 32);
  auto appendNew = [&](const std::unordered_set<std::string>& present) {
    for (const std::size_t i : firsts) {
      const std::string folded = Folded(values[i].key);
      if (present.count(folded)) continue;
      out.append(values[i].key).append("=").append(stored[last.at(folded)]).append(eol);
    }
  };
  if (!s.found) {
    // A new section goes at the end, straight after the last line.
    out = bytes_;
    // The last line gets its line end; a byte-order mark alone is no line.
    if (!out.empty() && !EndsWithLineEnd(out) && out != kUtf8Mark) out += eol;
    out.append("[").append(section).append("]").append(eol);
    appendNew({});
    bytes_ = std::move(out);
    return;
  }
  // An existing key keeps its line, spelling and the spacing before its value; new keys go after
  // the last key line of the section (after the header when it has none), so blank and comment
  // lines that close the section stay where they are.
  std::size_t after = s.header;
  for (std::size_t i = s.header + 1; i < s.end; ++i)
    if (s.lines[i].kind == LineKind::Key) after = i;
  std::unordered_set<std::string> present;
  for (std::size_t i = s.header + 1; i < s.end; ++i)
    if (s.lines[i].kind == LineKind::Key) present.insert(Folded(s.lines[i].name));
  bool anyNew = false;
  for (const std::size_t i : firsts) anyNew = anyNew || !present.count(Folded(values[i].key));
  std::unordered_set<std::string> replaced;
  const std::string_view text = bytes_;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const Line& line = s.lines[i];
    std::string folded;
    const bool mine = i > s.header && i < s.end && line.kind == LineKind::Key &&
                      last.count(folded = Folded(line.name)) && replaced.insert(folded).second;
    if (mine) {
      out.append(text.substr(line.begin, line.valueBegin - line.begin))
          .append(stored[last.at(folded)])
          .append(text.substr(line.contentEnd, line.end - line.contentEnd));
    } else {
      out.append(text.substr(line.begin, line.end - line.begin));
    }
    if (i == after && anyNew) {
      if (line.end == line.contentEnd) out += eol;  // the file's last line had no line end
      appendNew(present);
    }
  }
  bytes_ = std::move(out);
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  DeleteKeys(section, {std::string(key)});
}

void IniDocument::DeleteKeys(std::string_view section, const std::vector<std::string>& keys) {
  const SectionLines s = FindSectionLines(bytes_, section);
  if (!s.found) return;
  std::unordered_set<std::string> names;
  for (const std::string& key : keys) names.insert(Folded(ini::Trim(key)));
  // Every line of a key goes: a later duplicate would otherwise become readable.
  std::vector<bool> drop(s.lines.size(), false);
  bool any = false;
  for (std::size_t i = s.header + 1; i < s.end; ++i) {
    drop[i] = s.lines[i].kind == LineKind::Key && names.count(Folded(s.lines[i].name));
    any = any || drop[i];
  }
  if (any) bytes_ = Erased(bytes_, s.lines, drop);
}

void IniDocument::EraseSection(std::string_view section) {
  const auto lines = ini::SplitLines(bytes_);
  const std::string_view name = ini::Trim(section);
  std::vector<bool> drop(lines.size(), false);
  // Every section of the name goes (a later one would otherwise take the erased one's place);
  // its comment, blank and other lines stay.
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::Header) inSection = ini::NamesEqual(lines[i].name, name);
    drop[i] = inSection && (lines[i].kind == LineKind::Header || lines[i].kind == LineKind::Key);
  }
  bytes_ = Erased(bytes_, lines, drop);
}

}  // namespace platform
