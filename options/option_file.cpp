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

// The refusal of a list count beyond kMaxListEntries, in the same words on load and on save.
OptionFileError TooManyEntries(const std::string& file, const OptionKey& row, std::int64_t count) {
  return OptionFileError(file + ": [" + std::string(kOptionSection) + "] " + std::string(row.name) + "=" +
                         std::to_string(count) + " is more than the " + std::to_string(kMaxListEntries) +
                         " entries a list may hold");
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
    if (counts[r] > kMaxListEntries) throw TooManyEntries(file.name(), row, counts[r]);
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
  // A count the load would refuse is never written: the file would be left for reset alone.
  for (const OptionKey& row : kOptionKeys)
    if (row.form == KeyForm::Count) {
      const int count = (*std::get<TStringList**>(row.variable))->Count();
      if (count > kMaxListEntries) throw TooManyEntries(file.name(), row, count);
    }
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

OptionSet CommittedOptions() {
  OptionSet set;
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const KeyVariable& variable = kOptionKeys[r].variable;
    std::vector<std::string>& value = set.rows[r];
    if (auto* flag = std::get_if<bool*>(&variable)) value = {**flag ? "1" : "0"};
    else if (auto* number = std::get_if<std::int32_t*>(&variable)) value = {std::to_string(**number)};
    else if (auto* text = std::get_if<std::string*>(&variable)) value = {**text};
    else if (kOptionKeys[r].form == KeyForm::Entry) {
      const TStringList& list = **std::get<TStringList**>(variable);
      for (int i = 0; i < list.Count(); ++i) value.push_back(list.Get(i));
    }
  }
  return set;
}

void CommitOptions(const OptionSet& set) {
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const KeyVariable& variable = kOptionKeys[r].variable;
    const std::vector<std::string>& value = set.rows[r];
    const std::string& scalar = value.empty() ? std::string() : value.front();
    if (auto* flag = std::get_if<bool*>(&variable)) **flag = scalar == "1";
    else if (auto* number = std::get_if<std::int32_t*>(&variable)) **number = std::stoi(scalar.empty() ? "0" : scalar);
    else if (auto* text = std::get_if<std::string*>(&variable)) **text = scalar;
    else if (kOptionKeys[r].form == KeyForm::Entry) {
      TStringList& list = **std::get<TStringList**>(variable);
      list.Clear();
      for (const std::string& entry : value) list.Add(entry);
    }
  }
}

void ApplyChangedFields(const OptionSet& shown, const OptionSet& edited) {
  OptionSet result = CommittedOptions();
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const KeyForm form = kOptionKeys[r].form;
    if (form == KeyForm::Entry) continue;  // with their Count row
    // A list is one field: its Count row stands for its entry rows together.
    const std::size_t end = form == KeyForm::Count ? EntryRowsEnd(r) : r + 1;
    const std::size_t first = form == KeyForm::Count ? r + 1 : r;
    bool changed = false;
    for (std::size_t e = first; e < end; ++e) changed = changed || shown.rows[e] != edited.rows[e];
    if (changed)
      for (std::size_t e = first; e < end; ++e) result.rows[e] = edited.rows[e];
  }
  CommitOptions(result);
}

OptionSet SaveBaseForOtherFile(const OptionSet& fileAsRead, const OptionSet& shown, const OptionSet& edited) {
  OptionSet base = fileAsRead;
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    if (edited.rows[r] != shown.rows[r]) base.rows[r] = shown.rows[r];
  }
  return base;
}

std::vector<std::string> LoadOptionFile(const std::string& path) {
  return LoadOptions(platform::IniFile(path).document());
}

OptionSet ReadOptionSet(const std::string& path) {
  const CommittedOptionsRestorer restorer;
  LoadOptionFile(path);
  return CommittedOptions();
}

namespace {

void SaveLocked(const std::string& path) {
  platform::IniFile(path).Edit([](platform::IniDocument& text) { SaveOptions(text); });
}

}  // namespace

void SaveOptionFile(const std::string& path, const LockWaitNotice& onWait) {
  const platform::ReplaceLock lock(path, onWait);
  SaveLocked(path);
}

void EditOptionFile(const std::string& path, const std::function<void()>& change, const LockWaitNotice& onWait) {
  const platform::ReplaceLock lock(path, onWait);
  LoadOptionFile(path);
  change();
  SaveLocked(path);
}

void SaveOptionChanges(const std::string& path, const OptionSet& shown, const OptionSet& edited,
                       const LockWaitNotice& onWait) {
  // The committed set goes back to what the person committed (`edited`), not to what it was
  // before the load: in the IDE it is the project's.
  const CommittedOptionsRestorer restorer(edited);
  EditOptionFile(path, [&] { ApplyChangedFields(shown, edited); }, onWait);
}

void SaveCommittedOptions(const std::string& path, const OptionSet* before) {
  if (before) SaveOptionChanges(path, *before, CommittedOptions());
  else SaveOptionFile(path);
}

}  // namespace options
