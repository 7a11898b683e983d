// The keys of the option set's section "Errantscribe" in an option file: names, value forms,
// defaults and the variable each stands for, in the order they are written and read. The one
// source of the option set's defaults: ClearLogOptions, the load of missing keys and the
// command line all take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "options/qh_consts.h"
#include "options/string_list.h"

namespace options {

// The section of an option file that holds the option set, named after the runtime unit.
inline constexpr std::string_view kOptionSection = kRuntimeUnitName;

enum class KeyForm {
  Boolean,  // "1" or "0"; read as an integer, any value but 0 is true
  Integer,  // decimal
  String,   // the text as it stands
  Count,    // the number of entries of a list; the list's entry rows follow it
  Entry,    // one key per entry: the name followed by the entry's index ("T0", "DLL12")
};

// The variable a row stands for; a Count or Entry row's list.
using KeyVariable = std::variant<bool*, std::int32_t*, std::string*, TStringList**>;

struct OptionKey {
  std::string_view name;     // the key; for an Entry row the prefix of its keys
  KeyForm form;
  std::int32_t defaultValue;  // Boolean (0 or 1), Integer and Count rows; strings default to empty
  KeyVariable variable;
  bool multiLine = false;     // an Entry row whose texts may hold line breaks (the messages)
};

// The rows in file order: the nineteen scalars, then "Count" with the type and message of each
// pair ("T" + i and "M" + i, written next to each other), "DLL Count" with the DLL projects and
// "EMail Message Line Count" with the lines of the e-mail message.
extern const std::array<OptionKey, 26> kOptionKeys;

// The key of entry `index` of an Entry row.
std::string EntryKey(const OptionKey& row, int index);

// Sets every variable of the committed option set to its default and empties its lists.
void ApplyOptionDefaults();

}  // namespace options
