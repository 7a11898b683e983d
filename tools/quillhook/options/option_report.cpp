/*
 * Turns the committed option set into lines for a terminal or into one JSON object, changing
 * nothing in it. Both writers walk kOptionKeys in table order and read each value through the
 * pointer its row holds. A Count row and the Entry rows right after it are handled as one list, so
 * that order in the table must hold, and the lists must exist during the call.
 */
#include "tools/quillhook/options/option_report.h"

#include <algorithm>
#include <unordered_set>
#include <array>

#include "options/option_keys.h"
#include "crashinfo/json_text.h"

namespace quillhook {
namespace {

using options::KeyForm;
using options::kOptionKeys;
using options::OptionKey;
using options::TStringList;

// The JSON names of the lists, by their count key, and of the fields of each entry.
struct ListNames {
  // OptionsJson looks the list up by this name, so it must equal the name of the Count row
  // exactly, and each Count row needs an entry in kListNames.
  std::string_view countKey;
  std::string_view name;
  // In the order of the Entry rows: the first field is read from the row after the Count row, the
  // second from the one after that.
  std::array<std::string_view, 2> fields;  // empty second field: entries are plain strings
};
constexpr ListNames kListNames[] = {
    {"Count", "Exceptions", {"Type", "Message"}},
    {"DLL Count", "DLLs", {"DLL", ""}},
    {"EMail Message Line Count", "EMail Message", {"Line", ""}},
};

// The row holds the address of the global list pointer, hence two dereferences. On a scalar row
// std::get throws, so callers check the form first.
const TStringList& ListOf(const OptionKey& row) { return **std::get<TStringList**>(row.variable); }

// A string for a terminal: quoted, control characters and the quote escaped as in C; the
// characters read by the shared text rule (json_text.h).
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  crashinfo::ForEachCharacter(text, [&](char32_t cp) {
    // The backslash is escaped too, so that a backslash followed by n in the text stays distinct
    // from a line break.
    const char* escaped = cp == '"' ? "\\\"" : cp == '\\' ? "\\\\" : cp == '\r' ? "\\r" : cp == '\n' ? "\\n" : cp == '\t' ? "\\t" : nullptr;
    if (escaped) out += escaped;
    else out += crashinfo::EscapeCharacter(cp);
  });
  return out + "\"";
}

std::string ScalarText(const OptionKey& row, bool json) {
  if (auto* flag = std::get_if<bool*>(&row.variable)) return **flag ? "true" : "false";
  if (auto* number = std::get_if<std::int32_t*>(&row.variable)) return std::to_string(**number);
  const std::string& text = *std::get<std::string*>(row.variable);
  return json ? crashinfo::JsonQuote(text) : Quoted(text);
}

}  // namespace

std::string OptionsText(const std::vector<std::string>& defaulted,
                        const std::map<std::string, std::string>& notes) {
  std::string out;
  // Looked up once per line: a long list of defaulted entries must not make this quadratic.
  const std::unordered_set<std::string> fromDefault(defaulted.begin(), defaulted.end());
  auto line = [&](const std::string& key, const std::string& value) {
    out.append(key).append(" = ").append(value);
    // Keys match by exact spelling, entry keys such as T0 included. A key with both marks shows
    // the default first, then the note.
    if (fromDefault.count(key)) out += " (default)";
    if (const auto note = notes.find(key); note != notes.end()) out.append(" (").append(note->second).append(")");
    out += '\n';
  };
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    if (row.form == KeyForm::Entry) continue;
    if (row.form != KeyForm::Count) {
      line(std::string(row.name), ScalarText(row, false));
      continue;
    }
    const int count = ListOf(row).Count();
    line(std::string(row.name), std::to_string(count));
    // Entries outside, columns inside: two exceptions print as T0, M0, T1, M1. Each column is read
    // at the same index, so paired lists must have equal length.
    for (int i = 0; i < count; ++i)
      for (std::size_t e = r + 1; e < kOptionKeys.size() && kOptionKeys[e].form == KeyForm::Entry; ++e)
        line(options::EntryKey(kOptionKeys[e], i), Quoted(ListOf(kOptionKeys[e]).Get(i)));
  }
  return out;
}

std::string OptionsJson() {
  std::string out = "{\n";
  bool first = true;
  auto member = [&](std::string_view name, const std::string& value) {
    // The comma goes before each member but the first, so none trails the last. The value must
    // already be JSON.
    out.append(first ? "  " : ",\n  ").append(crashinfo::JsonQuote(name)).append(": ").append(value);
    first = false;
  };
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    if (row.form == KeyForm::Entry) continue;
    if (row.form != KeyForm::Count) {
      member(row.name, ScalarText(row, true));
      continue;
    }
    const ListNames& names = *std::find_if(std::begin(kListNames), std::end(kListNames),
                                           [&](const ListNames& n) { return n.countKey == row.name; });
    std::string list = "[";
    const int count = ListOf(row).Count();
    for (int i = 0; i < count; ++i) {
      list += i ? ",\n    " : "\n    ";
      if (names.fields[1].empty()) {
        list += crashinfo::JsonQuote(ListOf(kOptionKeys[r + 1]).Get(i));
        continue;
      }
      list += "{";
      for (std::size_t f = 0; f < names.fields.size(); ++f)
        list.append(f ? ", " : "").append(crashinfo::JsonQuote(names.fields[f])).append(": ")
            .append(crashinfo::JsonQuote(ListOf(kOptionKeys[r + 1 + f]).Get(i)));
      list += "}";
    }
    // An empty list closes on the same line, as [].
    list += count ? "\n  ]" : "]";
    member(names.name, list);
  }
  return out + "\n}\n";
}

}  // namespace quillhook
