// Unit QhOption: the logging option set, one process-wide set of variables that other
// packages reach by name, with its reset to defaults and the path of the host's default
// project options file.
//
// Linkage: every variable and operation below has C linkage under its plain name (the names
// other packages look up) and is exported from the package builds. DefaultPath returns a
// std::string, so its callers must be C++ built against the same standard library; there is
// no separate C form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "options/package_api.h"
#include "options/string_list.h"

namespace options {

class TOptionsForm;  // the options dialog (options_form.h)

extern "C" {

// Options dialog instance, for callers; the package itself never sets or reads it.
QH_PACKAGE_API extern TOptionsForm* OptionsForm;

// Working copies of the three committed lists, used by the options dialog only.
QH_PACKAGE_API extern TStringList* TypeString;
QH_PACKAGE_API extern TStringList* MessageString;
QH_PACKAGE_API extern TStringList* DLLString;

// Exception types that do not generate errors, and the message at the same index for each
// (both lists always have the same length).
QH_PACKAGE_API extern TStringList* RealTypeString;
QH_PACKAGE_API extern TStringList* RealMessageString;
// DLL projects (.dpr, a bare name or a full path) whose map files join the line table.
QH_PACKAGE_API extern TStringList* RealDLLString;

// Logging on for the project: the compile hooks keep the runtime unit in the uses clause and
// append the line table.
QH_PACKAGE_API extern bool ActivateLog;
QH_PACKAGE_API extern bool ActivateHandle;
QH_PACKAGE_API extern bool SendEmail;
QH_PACKAGE_API extern bool LSaveAll;
QH_PACKAGE_API extern bool LRewriteLog;
QH_PACKAGE_API extern bool LNotDuplicate;
QH_PACKAGE_API extern bool LWriteAddress;
QH_PACKAGE_API extern bool LWriteAddNoLine;
QH_PACKAGE_API extern bool LCompName;
QH_PACKAGE_API extern bool LTheDate;
QH_PACKAGE_API extern bool LTheTime;
QH_PACKAGE_API extern bool LActiveForm;
QH_PACKAGE_API extern bool LActiveControl;
QH_PACKAGE_API extern bool LExceptionType;
QH_PACKAGE_API extern bool LExceptionMessage;
QH_PACKAGE_API extern bool LVersionNumber;
// Number of errors to save, 0 to 32000 as the dialog edits it.
QH_PACKAGE_API extern std::int32_t LErrorsNumber;
QH_PACKAGE_API extern std::string EMailAddress;
QH_PACKAGE_API extern std::string EMailObject;  // the subject line
QH_PACKAGE_API extern TStringList* EMailMessage;  // one entry per line of the message

// Resets the committed option set (not the working copies) to its defaults.
QH_PACKAGE_API void ClearLogOptions(void);

// Replaces the committed option set with the "Errantscribe" section of the option file
// `FileName` (defaults for what is missing; ClearLogOptions when there is no such file).
// Errors of the file layer reach the caller as typed exceptions.
QH_PACKAGE_API void LoadLogOptions(const std::string& FileName);
// Writes the committed option set as the "Errantscribe" section of the option file `FileName`,
// leaving every other line of the file as it was. Errors of the file layer reach the caller as
// typed exceptions, with the file left as it was.
QH_PACKAGE_API void SaveLogOptions(const std::string& FileName);

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
// The host's default project options file: the host's "RootDir" registry value followed by
// "\Bin\DefProj.dof", joined as they stand. With no such value the result is the bare
// "\Bin\DefProj.dof". Never creates a registry key.
QH_PACKAGE_API std::string DefaultPath(void);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // extern "C"

// The host version text of this build ("5.0", "4.0", "3.0"), whose registry key DefaultPath
// reads: handed in by the package build at start-up (QhOptionStartup), "5.0" until then.
extern std::string_view BuildVersionText;

// The host's installation folder from the registry key of `versionText`; nullopt when the key
// or the value is missing or is not a string.
std::optional<std::string> ReadRootDir(std::string_view versionText);

// `rootDir` followed by "\Bin\DefProj.dof", joined as they stand.
std::string DefaultPathIn(std::string_view rootDir);

// Unit start-up: takes the build's host version text (text of static storage, such as a
// literal), creates the seven lists, then sets the defaults. Shut-down frees them in the same
// order and empties the two e-mail strings.
void QhOptionStartup(std::string_view buildVersionText = "5.0");
void QhOptionShutdown();

}  // namespace options
