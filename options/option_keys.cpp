/*
 * Binds each key of the section to the address of the variable it stands for, so that code
 * handling the option set can walk one table and pick its action by the variant's type. Resetting
 * to defaults is such a walk, and EntryKey turns a list row into the key of one entry.
 */
#include "options/option_keys.h"

#include "options/qh_option.h"

namespace options {

using enum KeyForm;

// Entry rows must directly follow their Count row, since readers of the table take the run of
// Entry rows after it as one list. The size must match the rows: a larger one would leave rows
// with an empty name and a null bool pointer.
const std::array<OptionKey, 26> kOptionKeys = {{
    {"Activate", Boolean, 1, &ActivateLog},
    {"Activate Handle", Boolean, 1, &ActivateHandle},
    {"Send Email", Boolean, 0, &SendEmail},
    {"Save All", Boolean, 0, &LSaveAll},
    {"Rewrite Log", Boolean, 1, &LRewriteLog},
    {"Not Duplicate", Boolean, 1, &LNotDuplicate},
    {"Write Address", Boolean, 0, &LWriteAddress},
    {"Write Address No Line", Boolean, 0, &LWriteAddNoLine},
    {"Computer Name", Boolean, 1, &LCompName},
    {"Date", Boolean, 1, &LTheDate},
    {"Time", Boolean, 1, &LTheTime},
    {"Active Form", Boolean, 1, &LActiveForm},
    {"Active Control", Boolean, 1, &LActiveControl},
    {"ExceptionType", Boolean, 1, &LExceptionType},
    {"ExceptionMessage", Boolean, 1, &LExceptionMessage},
    {"Version Number", Boolean, 1, &LVersionNumber},
    {"Errors Number", Integer, 0, &LErrorsNumber},
    {"Email Address", String, 0, &EMailAddress},
    {"Email Object", String, 0, &EMailObject},
    {"Count", Count, 0, &RealTypeString},
    {"T", Entry, 0, &RealTypeString},
    {"M", Entry, 0, &RealMessageString, true},
    {"DLL Count", Count, 0, &RealDLLString},
    {"DLL", Entry, 0, &RealDLLString},
    {"EMail Message Line Count", Count, 0, &EMailMessage},
    {"Line", Entry, 0, &EMailMessage},
}};

// The index is plain decimal from 0, without separator or padding.
std::string EntryKey(const OptionKey& row, int index) {
  return std::string(row.name) + std::to_string(index);
}

// The list objects must exist already, as the last branch follows their pointers. It ignores
// defaultValue and runs for Count and Entry rows alike: RealTypeString is cleared twice,
// harmlessly, while RealMessageString is reached only through its "M" row.
void ApplyOptionDefaults() {
  for (const OptionKey& row : kOptionKeys) {
    if (auto* flag = std::get_if<bool*>(&row.variable)) **flag = row.defaultValue != 0;
    else if (auto* number = std::get_if<std::int32_t*>(&row.variable)) **number = row.defaultValue;
    else if (auto* text = std::get_if<std::string*>(&row.variable)) (*text)->clear();
    else (*std::get<TStringList**>(row.variable))->Clear();
  }
}

}  // namespace options
