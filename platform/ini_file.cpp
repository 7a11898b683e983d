// Reads go to the bytes of the file as last read or written; each write reads the file again,
// edits the lines it concerns in that text and replaces the file atomically, so that changes
// another program made since the file was opened are kept (as with the system's own INI
// functions, which read the file on every call).
#include "platform/ini_file.h"

#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/file_util.h"
#include "platform/ini_file_text.h"

namespace platform {
namespace {

using ini::Line;
using ini::LineKind;

// The file's bytes, or nothing for a missing file. UTF-16 files (which Windows reads as such)
// are refused rather than misread byte by byte.
std::string LoadText(const std::string& path) {
  std::string text = ReadFileIfExists(path).value_or(std::string());
  if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                           (text[0] == '\xFE' && text[1] == '\xFF')))
    throw FileOpenError(path, "UTF-16 INI files are not supported");
  return text;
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
    } else if (static_cast<unsigned char>(c) < 0x20) {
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

bool HasOuterBlanks(std::string_view text) {
  return !text.empty() && (ini::IsBlank(text.front()) || ini::IsBlank(text.back()));
}

void CheckSection(const std::string& path, std::string_view section) {
  const char* problem = nullptr;
  if (HoldsLineBreakOrNul(section)) problem = "holds a line break or a zero byte";
  else if (section.find(']') != std::string_view::npos) problem = "holds ']'";
  else if (HasOuterBlanks(section)) problem = "starts or ends with a blank, which would not read back";
  if (problem)
    throw UnstorableTextError(path, "section name " + Shown(section) + " " + problem);
}

void CheckKey(const std::string& path, std::string_view section, std::string_view key) {
  const char* problem = nullptr;
  if (key.empty()) problem = "is empty";
  else if (HoldsLineBreakOrNul(key)) problem = "holds a line break or a zero byte";
  else if (key.find('=') != std::string_view::npos) problem = "holds '='";
  else if (key.front() == ';' || key.front() == '[') problem = "starts with ';' or '['";
  else if (HasOuterBlanks(key)) problem = "starts or ends with a blank, which would not read back";
  if (problem)
    throw UnstorableTextError(path, "[" + std::string(section) + "]: key name " + Shown(key) +
                                        " " + problem);
}

// The value as it goes into the file: inside double quotes when its blanks or its own
// quotes would otherwise be lost on reading.
std::string StoredValue(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (HoldsLineBreakOrNul(value))
    throw UnstorableTextError(path, "[" + std::string(section) + "] " + std::string(key) +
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

bool EndsWithLineEnd(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)), text_(LoadText(path_)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const auto lines = ini::SplitLines(text_);
  const std::size_t header = ini::FindSection(lines, section);
  if (header == lines.size()) return std::string(defaultValue);
  const std::size_t end = ini::SectionEnd(lines, header);
  const std::size_t found = ini::FindKey(lines, header + 1, end, key);
  if (found == end) return std::string(defaultValue);
  return std::string(ini::Unquote(lines[found].rawValue));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  return ini::ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  const auto lines = ini::SplitLines(text_);
  return ini::FindSection(lines, section) != lines.size();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const auto lines = ini::SplitLines(text_);
  const std::size_t header = ini::FindSection(lines, section);
  if (header == lines.size()) return false;
  const std::size_t end = ini::SectionEnd(lines, header);
  return ini::FindKey(lines, header + 1, end, key) != end;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  const auto lines = ini::SplitLines(text_);
  std::vector<std::string> keys;
  const std::size_t header = ini::FindSection(lines, section);
  if (header == lines.size()) return keys;
  const std::size_t end = ini::SectionEnd(lines, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    // Only the first key of a name counts; later ones cannot be read.
    if (lines[i].kind == LineKind::Key && ini::FindKey(lines, header + 1, i, lines[i].name) == i)
      keys.emplace_back(lines[i].name);
  }
  return keys;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckSection(path_, section);
  CheckKey(path_, section, key);
  const std::string stored = StoredValue(path_, section, key, value);
  Update([&](const std::string& text) {
    const auto lines = ini::SplitLines(text);
    const std::string_view eol = ini::LineEndOf(text);
    const std::size_t header = ini::FindSection(lines, section);
    std::string out;
    if (header == lines.size()) {
      // A new section goes at the end, straight after the last line.
      out = text;
      if (!out.empty() && !EndsWithLineEnd(out)) out += eol;
      out.append("[").append(section).append("]").append(eol);
      out.append(key).append("=").append(stored).append(eol);
      return out;
    }
    const std::size_t end = ini::SectionEnd(lines, header);
    const std::size_t found = ini::FindKey(lines, header + 1, end, key);
    if (found != end) {
      // Only the value changes; the key keeps its line, its spelling and the spacing before
      // the value.
      const Line& line = lines[found];
      out.append(text, 0, line.valueBegin).append(stored).append(text, line.contentEnd);
      return out;
    }
    // A new key goes after the last key line of the section (after the header when it has
    // none), so blank and comment lines that close the section stay where they are.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < end; ++i)
      if (lines[i].kind == LineKind::Key) after = i;
    const Line& line = lines[after];
    out.append(text, 0, line.end);
    if (line.end == line.contentEnd) out += eol;  // the file's last line had no line end
    out.append(key).append("=").append(stored).append(eol).append(text, line.end);
    return out;
  });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Update([&](const std::string& text) {
    const auto lines = ini::SplitLines(text);
    std::vector<bool> drop(lines.size(), false);
    const std::size_t header = ini::FindSection(lines, section);
    if (header == lines.size()) return text;
    // Every line of the key goes: a later duplicate would otherwise become readable.
    const std::size_t end = ini::SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i)
      drop[i] = lines[i].kind == LineKind::Key && ini::NamesEqual(lines[i].name, key);
    return Erased(text, lines, drop);
  });
}

void IniFile::EraseSection(std::string_view section) {
  Update([&](const std::string& text) {
    const auto lines = ini::SplitLines(text);
    std::vector<bool> drop(lines.size(), false);
    // Every section of the name goes (a later one would otherwise take the erased one's
    // place); its comment, blank and other lines stay.
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == LineKind::Header) inSection = ini::NamesEqual(lines[i].name, section);
      drop[i] = inSection && (lines[i].kind == LineKind::Header || lines[i].kind == LineKind::Key);
    }
    return Erased(text, lines, drop);
  });
}

void IniFile::Update(const std::function<std::string(const std::string&)>& edit) {
  std::string current;
  try {
    current = LoadText(path_);
  } catch (const FileOpenError& error) {
    std::string_view reason = error.what();
    if (reason.substr(0, path_.size() + 2) == path_ + ": ") reason.remove_prefix(path_.size() + 2);
    throw WriteError(path_, "cannot read the file before changing it: " + std::string(reason));
  }
  std::string changed = edit(current);
  if (changed != current) WriteFileAtomically(path_, changed);
  text_ = std::move(changed);
}

}  // namespace platform
