// Messages with line breaks. A message is one entry of a multi-line edit and may hold CR LF,
// LF or CR; an INI value cannot hold any of them. Such a message is stored under two keys,
// written next to each other:
//
//   M3=first line                        what the runtime and older builds read: the first line
//   M3 Text=first line\r\nsecond line    the whole message, with "\" written "\\", CR "\r" and
//                                        LF "\n"
//
// On load "M3 Text" counts only when it decodes cleanly, holds a line break, and its text up to
// the first line break is exactly the value of "M3"; otherwise "M3" alone is the message. So a
// continuation key left behind never changes what loads after another program rewrites "M3",
// and a save of a single-line message deletes the key of its index (a section kept because its
// "Count" is -1 may still hold one). A message without line breaks is written exactly as
// before: "M3=text" and nothing else.
#include "options/option_file.h"

#include <algorithm>
#include <optional>

#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/ini/ini_file.h"
#include "platform/files/replace_lock.h"

namespace options {
namespace {

constexpr std::string_view kTextSuffix = " Text";

std::string ContinuationKey(const OptionKey& row, int index) {
  return EntryKey(row, index) + std::string(kTextSuffix);
}

std::size_t FirstLineEnd(std::string_view text) { return std::min(text.find_first_of("\r\n"), text.size()); }

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// The message of entry `index` of a multi-line row, from its first line and continuation key.
std::string Message(const platform::IniSectionValues& values, const OptionKey& row, int index,
                    std::string firstLine) {
  const std::optional<std::string_view> stored = values.Find(ContinuationKey(row, index));
  if (!stored) return firstLine;
  std::optional<std::string> whole = Unescaped(*stored);
  if (!whole || FirstLineEnd(*whole) == whole->size() ||
      std::string_view(*whole).substr(0, FirstLineEnd(*whole)) != firstLine)
    return firstLine;
  return std::move(*whole);
}

// The entry rows that follow the Count row at `countRow`.
std::size_t EntryRowsEnd(std::size_t countRow) {
  std::size_t end = countRow + 1;
  while (end < kOptionKeys.size() && kOptionKeys[end].form == KeyForm::Entry) ++end;
  return end;
}

}  // namespace

std::vector<std::string> LoadOptions(const platform::IniDocument& file) {
  const platform::IniSectionValues values = file.SectionValues(kOptionSection);
  std::vector<std::string> defaulted;
  auto integer = [&](const OptionKey& row) {
    const std::optional<std::int32_t> value = values.FindInteger(row.name);
    if (!value) defaulted.emplace_back(row.name);
    return value.value_or(row.defaultValue);
  };
  // Counts first, so that a damaged one refuses the load before anything changes.
  std::array<std::int32_t, kOptionKeys.size()> counts{};
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    if (row.form != KeyForm::Count) continue;
    counts[r] = std::max(values.FindInteger(row.name).value_or(row.defaultValue), 0);
    if (counts[r] > kMaxListEntries)
      throw OptionFileError(file.name() + ": [" + std::string(kOptionSection) + "] " +
                            std::string(row.name) + "=" + std::to_string(counts[r]) +
                            " is more than the " + std::to_string(kMaxListEntries) +
                            " entries a list may hold");
  }

  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    switch (row.form) {
      case KeyForm::Boolean: *std::get<bool*>(row.variable) = integer(row) != 0; break;
      case KeyForm::Integer: *std::get<std::int32_t*>(row.variable) = integer(row); break;
      case KeyForm::String: {
        const std::optional<std::string_view> text = values.Find(row.name);
        if (!text) defaulted.emplace_back(row.name);
        *std::get<std::string*>(row.variable) = std::string(text.value_or(""));
        break;
      }
      case KeyForm::Count: {
        if (!values.FindInteger(row.name)) defaulted.emplace_back(row.name);
        const std::size_t end = EntryRowsEnd(r);
        for (std::size_t e = r + 1; e < end; ++e) (*std::get<TStringList**>(kOptionKeys[e].variable))->Clear();
        for (int i = 0; i < counts[r]; ++i) {
          for (std::size_t e = r + 1; e < end; ++e) {
            const OptionKey& entry = kOptionKeys[e];
            const std::string key = EntryKey(entry, i);
            const std::optional<std::string_view> text = values.Find(key);
            if (!text) defaulted.push_back(key);
            std::string value(text.value_or(""));
            if (entry.multiLine) value = Message(values, entry, i, std::move(value));
            (*std::get<TStringList**>(entry.variable))->Add(std::move(value));
          }
        }
        break;
      }
      case KeyForm::Entry: break;  // read with their Count row
    }
  }
  return defaulted;
}

void SaveOptions(platform::IniDocument& file) {
  // Edited on a copy: a text refused half way leaves `file` as it was.
  platform::IniDocument edited = file;
  if (edited.ReadInteger(kOptionSection, "Count", -1) != -1) edited.EraseSection(kOptionSection);
  std::vector<platform::IniValue> written;
  std::vector<std::string> staleContinuations;
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    const std::string name(row.name);
    switch (row.form) {
      case KeyForm::Boolean: written.push_back({name, *std::get<bool*>(row.variable) ? "1" : "0"}); break;
      case KeyForm::Integer:
        written.push_back({name, std::to_string(*std::get<std::int32_t*>(row.variable))});
        break;
      case KeyForm::String: written.push_back({name, *std::get<std::string*>(row.variable)}); break;
      case KeyForm::Count: {
        // A pair's message list is indexed by the type list's count.
        const int count = (*std::get<TStringList**>(row.variable))->Count();
        written.push_back({name, std::to_string(count)});
        const std::size_t end = EntryRowsEnd(r);
        for (int i = 0; i < count; ++i) {
          for (std::size_t e = r + 1; e < end; ++e) {
            const OptionKey& entry = kOptionKeys[e];
            const std::string& text = (*std::get<TStringList**>(entry.variable))->Get(i);
            const std::size_t firstEnd = entry.multiLine ? FirstLineEnd(text) : text.size();
            written.push_back({EntryKey(entry, i), text.substr(0, firstEnd)});
            if (firstEnd < text.size()) written.push_back({ContinuationKey(entry, i), Escaped(text)});
            else if (entry.multiLine) staleContinuations.push_back(ContinuationKey(entry, i));
          }
        }
        break;
      }
      case KeyForm::Entry: break;  // written with their Count row
    }
  }
  edited.WriteValues(kOptionSection, written);
  edited.DeleteKeys(kOptionSection, staleContinuations);
  file = std::move(edited);
}

std::vector<std::string> LoadOptionFile(const std::string& path) {
  return LoadOptions(platform::IniFile(path).document());
}

namespace {

void SaveLocked(const std::string& path) {
  platform::IniFile(path).Edit([](platform::IniDocument& text) { SaveOptions(text); });
}

}  // namespace

void SaveOptionFile(const std::string& path) {
  const platform::ReplaceLock lock(path);
  SaveLocked(path);
}

void EditOptionFile(const std::string& path, const std::function<void()>& change) {
  const platform::ReplaceLock lock(path);
  LoadOptionFile(path);
  change();
  SaveLocked(path);
}

}  // namespace options
