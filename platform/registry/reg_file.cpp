// REGEDIT4 text files for the in-memory registry.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Borland\Delphi\5.0\Library]
//   "Search Path"="C:\\Lib;D:\\My \"Lib\""      string with one terminating zero byte
//   @="..."                                       the key's unnamed value
//   "Count"=dword:0000001f                        REG_DWORD, four bytes little-endian
//   "Raw"=hex:01,02                               REG_BINARY
//   "Path"=hex(2):43,3a,00                        any type N (hexadecimal), exact bytes
//
// Hex lists may continue on the next line after a trailing backslash. Lines starting with ';'
// are comments. Roots are HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE (or HKCU, HKLM). A string
// value that the quoted form cannot hold exactly (no terminating zero, a zero inside, a line
// break) is saved in the hex(1) form, so every byte survives a save and a load.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ascii_text.h"
#include "platform/files/atomic_replace.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/registry/memory_registry.h"
#include "platform/files/whole_file.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// This limit binds the writer only: ParseHexBytes takes lines of any length.
constexpr std::size_t kHexBytesPerLine = 24;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The -1 for a character that is no hexadecimal digit lets callers test the sign before they build
// a number from the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Adds quotes for error messages and escapes nothing, so its result is not fit for the file
// itself; AppendQuoted writes that form.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text);
  quoted += '"';
  return quoted;
}

// Reads the file line by line and reports errors with the file name and the line number.
class RegFileParser {
 public:
  // `text_` is only a view, so the caller's text must stay alive until Parse returns. The entries
  // it returns own copies of their names and data. An object parses once, because `pos_` is never
  // set back.
  RegFileParser(std::string path, std::string_view text) : path_(std::move(path)), text_(text) {}

  // One key line or one value line. A value entry repeats the root and path of its key, so each
  // entry can be stored without looking at the ones before it. Key lines get entries of their own
  // so that a key without values is still created.
  struct Entry {
    RegistryRoot root;
    std::string key;
    bool isValue = false;
    std::string name;
    MemoryRegistry::Value value;
  };

  std::vector<Entry> Parse() {
    std::vector<Entry> entries;
    bool seenHeader = false;
    std::optional<Entry> currentKey;
    std::string_view line;
    while (NextLine(&line)) {
      const std::string_view trimmed = TrimBlanks(line);
      // Blank lines and comments may also stand before the header. The lines of a continued hex
      // list don't pass through here: ParseHexBytes reads them itself, so a ';' line inside a list
      // fails as a bad byte.
      if (trimmed.empty() || trimmed.front() == ';') continue;
      if (!seenHeader) {
        if (trimmed != kHeader) {
          Fail("expected \"REGEDIT4\" as the first line, found " + Quoted(trimmed), trimmed);
        }
        seenHeader = true;
      } else if (trimmed.front() == '[') {
        currentKey = ParseKeyLine(trimmed);
        entries.push_back(*currentKey);
      } else if (!currentKey) {
        Fail("a value before the first [key] line");
      } else {
        // The copy brings only the root and the key path. `currentKey` never gets a name or data,
        // so the name stays empty for an '@' line and the data starts out empty.
        Entry entry = *currentKey;
        entry.isValue = true;
        ParseValueLine(trimmed, &entry);
        entries.push_back(std::move(entry));
      }
    }
    if (!seenHeader) Fail("empty file, expected \"REGEDIT4\"");
    return entries;
  }

 private:
  // `found`: the text that is wrong, where there is one.
  [[noreturn]] void Fail(const std::string& what, std::string_view found = {}) const {
    // `lineNumber_` is the line read last, so an error in a continued hex list names the
    // continuation line and not the line where the value began.
    throw ConversionError(path_, lineNumber_, "", std::string(found), what);
  }

  // Hands out a view into `text_` without its line feed and without one carriage return before it.
  // For "A\r\nB" the lines are "A" and "B"; the second call leaves `pos_` at 5, past the size of
  // 4, which is why the test for the end is `>=`. A line feed at the very end adds no empty line.
  bool NextLine(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  Entry ParseKeyLine(std::string_view line) {
    if (line.back() != ']') Fail("a key line must end in ']'");
    // The line starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction can't wrap.
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') Fail("deleting keys is not supported");
    const std::size_t slash = path.find('\\');
    // Without a backslash `slash` is npos and the whole path is the root name: "[HKCU]" gives an
    // entry with an empty key path, which stands for the root itself.
    const std::string_view rootName = path.substr(0, slash);
    Entry entry{};
    if (AsciiIEquals(rootName, "HKEY_CURRENT_USER") || AsciiIEquals(rootName, "HKCU")) {
      entry.root = RegistryRoot::CurrentUser;
    } else if (AsciiIEquals(rootName, "HKEY_LOCAL_MACHINE") || AsciiIEquals(rootName, "HKLM")) {
      entry.root = RegistryRoot::LocalMachine;
    } else {
      Fail("unknown registry root " + Quoted(rootName), rootName);
    }
    if (slash != std::string_view::npos) entry.key = std::string(path.substr(slash + 1));
    return entry;
  }

  // Reads a quoted text at `s`, after its opening quote; leaves `s` after the closing one.
  std::string ParseQuoted(std::string_view* s, const char* what) {
    std::string text;
    std::size_t i = 0;
    while (true) {
      if (i >= s->size()) Fail(std::string(what) + " has no closing quote");
      const char c = (*s)[i++];
      if (c == '"') break;
      // A backslash takes the next character with it, so an escaped quote doesn't end the text.
      if (c == '\\') {
        if (i >= s->size()) Fail(std::string(what) + " ends in a lone backslash");
        const char escaped = (*s)[i++];
        if (escaped != '\\' && escaped != '"') {
          Fail(std::string(what) + ": unknown escape \"\\" + escaped + "\"");
        }
        text += escaped;
      } else {
        text += c;
      }
    }
    s->remove_prefix(i);
    return text;
  }

  // Expects a trimmed line that isn't empty. The name is read first, then the characters right
  // after '=' choose the form. No blanks are accepted around '=', and "dword:" and "hex" must be
  // in lower case.
  void ParseValueLine(std::string_view line, Entry* entry) {
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() == '"') {
      line.remove_prefix(1);
      entry->name = ParseQuoted(&line, "the value name");
    } else {
      Fail("expected a value line (\"name\"=... or @=...), found " + Quoted(line), line);
    }
    if (line.empty() || line.front() != '=') Fail("expected '=' after the value name");
    line.remove_prefix(1);
    MemoryRegistry::Value& value = entry->value;
    if (!line.empty() && line.front() == '"') {
      line.remove_prefix(1);
      const std::string text = ParseQuoted(&line, "the string value");
      if (!TrimBlanks(line).empty()) Fail("text after the closing quote of the string value");
      value.type = kRegSz;
      value.data.assign(text.begin(), text.end());
      // The quoted form leaves out the terminating zero, so it is put back here: "A;B" becomes
      // four bytes. AppendValue drops it again on saving.
      value.data.push_back(0);
    } else if (line.substr(0, 6) == "dword:") {
      const std::string_view digits = TrimBlanks(line.substr(6));
      // Eight digits fill exactly 32 bits, so this limit keeps ParseHexNumber from overflowing.
      if (digits.empty() || digits.size() > 8) Fail("a dword needs 1 to 8 hexadecimal digits");
      const std::uint32_t number = ParseHexNumber(digits, "dword");
      value.type = kRegDword;
      // Shifting gives the same order on every host, lowest byte first: 0000001f is stored as 1f
      // 00 00 00.
      for (int i = 0; i < 4; ++i) {
        value.data.push_back(static_cast<unsigned char>(number >> (8 * i)));
      }
    } else if (line.substr(0, 3) == "hex") {
      line.remove_prefix(3);
      value.type = kRegBinary;
      if (!line.empty() && line.front() == '(') {
        const std::size_t close = line.find(')');
        // The line now starts at '(', so a ')' that is found has an index of at least 1. For
        // "(2):43" it is 2, which gives a length of 1 and the digits "2". A missing ')' gives
        // length 0 and is refused below together with "()".
        const std::size_t length = close == std::string_view::npos ? 0 : close - 1;
        const std::string_view digits = line.substr(1, length);
        if (close == std::string_view::npos || digits.empty() || digits.size() > 8) {
          Fail("expected hex(TYPE) with a hexadecimal type");
        }
        value.type = ParseHexNumber(digits, "type");
        line.remove_prefix(close + 1);
      }
      if (line.empty() || line.front() != ':') Fail("expected ':' after hex");
      line.remove_prefix(1);
      ParseHexBytes(line, &value.data);
    } else if (line == "-") {
      Fail("deleting values is not supported");
    } else {
      Fail("expected a quoted string, dword: or hex: after '='");
    }
  }

  // At most eight hexadecimal digits, checked by the caller.
  std::uint32_t ParseHexNumber(std::string_view digits, const char* what) const {
    std::uint32_t number = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) Fail(Quoted(digits) + " is not a hexadecimal " + what, digits);
      number = number * 16 + static_cast<std::uint32_t>(d);
    }
    return number;
  }

  // Each pass of the outer loop takes one line of the file, and a line without a trailing
  // backslash ends the list. Continuation lines come from NextLine, which moves the parser on, so
  // Parse resumes after the last line of the list. An empty list is valid and stores no bytes.
  void ParseHexBytes(std::string_view line, std::vector<unsigned char>* bytes) {
    while (true) {
      line = TrimBlanks(line);
      const bool continues = !line.empty() && line.back() == '\\';
      if (continues) line.remove_suffix(1);
      std::size_t pos = 0;
      while (pos < line.size()) {
        std::size_t comma = line.find(',', pos);
        if (comma == std::string_view::npos) comma = line.size();
        const std::string_view item = TrimBlanks(line.substr(pos, comma - pos));
        const int hi = item.size() == 2 ? HexDigit(item[0]) : -1;
        const int lo = item.size() == 2 ? HexDigit(item[1]) : -1;
        if (hi < 0 || lo < 0) {
          // For "01,\" the loop has already ended, but blanks before the backslash, as in "01, \",
          // leave an empty item here. An empty item between two commas still fails, because its
          // comma isn't the end of the line.
          if (item.empty() && comma == line.size() && continues) break;  // "...,\" line end
          Fail(Quoted(item) + " is not a two-digit hexadecimal byte", item);
        }
        bytes->push_back(static_cast<unsigned char>(hi * 16 + lo));
        pos = comma + 1;
      }
      if (!continues) return;
      if (!NextLine(&line)) Fail("the file ends inside a continued hex list");
    }
  }

  std::string path_;
  std::string_view text_;
  // Start of the next unread line.
  std::size_t pos_ = 0;
  // Number of the line read last, counted from 1; 0 until the first line is read.
  std::size_t lineNumber_ = 0;
};

// The counterpart of ParseQuoted: it escapes just the two characters that ParseQuoted accepts
// after a backslash. Line breaks pass through as they are, so callers must rule them out first.
void AppendQuoted(std::string* out, std::string_view text) {
  *out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') *out += '\\';
    *out += c;
  }
  *out += '"';
}

bool QuotedFormHolds(const MemoryRegistry::Value& value) {
  if (value.type != kRegSz || value.data.empty() || value.data.back() != 0) return false;
  // The loop stops before the last byte, which is the terminator. "A" followed by two zeros
  // therefore fails on the first of them and is saved as hex(1).
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    const unsigned char c = value.data[i];
    if (c == 0 || c == '\r' || c == '\n') return false;
  }
  return true;
}

void AppendValue(std::string* out, const MemoryRegistry::Value& value) {
  // The longest text formatted here, "hex(ffffffff):", needs 15 bytes with its terminator.
  char buffer[32];
  if (QuotedFormHolds(value)) {
    const auto* text = reinterpret_cast<const char*>(value.data.data());
    AppendQuoted(out, std::string_view(text, value.data.size() - 1));
    return;
  }
  // A REG_DWORD of any other length can't be written as a number without changing its size, so it
  // falls through to hex(4).
  if (value.type == kRegDword && value.data.size() == 4) {
    const std::uint32_t number = LoadLittleEndian32(value.data.data());
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    *out += buffer;
    return;
  }
  if (value.type == kRegBinary) {
    *out += "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
    *out += buffer;
  }
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    // The break comes before bytes 24, 48 and so on, never after the last byte, so 60 bytes make
    // lines of 24, 24 and 12. The last line has no backslash, which is how the reader finds the
    // end.
    if (i > 0) *out += (i % kHexBytesPerLine == 0) ? ",\\\r\n  " : ",";
    std::snprintf(buffer, sizeof buffer, "%02x", value.data[i]);
    *out += buffer;
  }
}

// Used for key paths and value names, which have no hex form to fall back on as values do.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

void MemoryRegistry::LoadRegFile(const std::string& path) {
  const std::optional<std::string> text = ReadFileIfExists(path);
  // Only a missing file ends here; an empty one reaches the parser and is refused there for its
  // missing header.
  if (!text) throw FileOpenError(path, "no such file");
  LoadRegText(*text, path);
}

void MemoryRegistry::LoadRegText(std::string_view text, const std::string& where) {
  // Everything is parsed before anything is stored, so a malformed text changes nothing.
  const std::vector<RegFileParser::Entry> entries = RegFileParser(where, text).Parse();
  for (const RegFileParser::Entry& entry : entries) {
    // Nothing is cleared first, so loaded keys join those already in the store.
    Key& key = MakeKey(entry.root, entry.key);
    if (entry.isValue) Store(key, entry.name, entry.value);
  }
}

void MemoryRegistry::SaveRegFile(const std::string& path) const {
  // RegText builds the whole text before the write begins, so a name that can't be stored leaves
  // an existing file untouched.
  WriteFileAtomically(path, RegText(path));
}

std::string MemoryRegistry::RegText(const std::string& where) const {
  std::string out = std::string(kHeader) + "\r\n";
  for (const auto& [id, key] : keys_) {
    // Other keys without values still get their line, or they would be lost on the next load.
    if (key.path.empty() && key.values.empty()) continue;  // a root without values of its own
    if (HasLineBreak(key.path)) {
      throw UnstorableTextError(where, "key " + Quoted(key.path) + " holds a line break");
    }
    out += "\r\n[";
    out += key.root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\r\n";
    for (const auto& [folded, value] : key.values) {
      // `values` is keyed by the folded name, while `names` keeps the spelling to write. Each
      // folded name must be present in both.
      const std::string& name = key.names.at(folded);
      if (HasLineBreak(name)) {
        throw UnstorableTextError(where, "value name " + Quoted(name) + " of key " + Quoted(key.path) +
                                             " holds a line break");
      }
      if (name.empty()) {
        out += '@';
      } else {
        AppendQuoted(&out, name);
      }
      out += '=';
      AppendValue(&out, value);
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace platform
