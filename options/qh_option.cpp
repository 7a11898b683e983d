#include "options/qh_option.h"

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_consts.h"
#include "platform/registry/registry.h"

namespace options {

TOptionsForm* OptionsForm = nullptr;
TStringList* TypeString = nullptr;
TStringList* MessageString = nullptr;
TStringList* DLLString = nullptr;
TStringList* RealTypeString = nullptr;
TStringList* RealMessageString = nullptr;
TStringList* RealDLLString = nullptr;
// The values come from ClearLogOptions at start-up, which takes them from the table of
// option_keys.cpp, the one place the defaults are written.
bool ActivateLog = false;
bool ActivateHandle = false;
bool SendEmail = false;
bool LSaveAll = false;
bool LRewriteLog = false;
bool LNotDuplicate = false;
bool LWriteAddress = false;
bool LWriteAddNoLine = false;
bool LCompName = false;
bool LTheDate = false;
bool LTheTime = false;
bool LActiveForm = false;
bool LActiveControl = false;
bool LExceptionType = false;
bool LExceptionMessage = false;
bool LVersionNumber = false;
std::int32_t LErrorsNumber = 0;
// Constructed ahead of every initialiser without a priority, the package's start-up function
// included, whatever order the loader runs the initialisers of the package's objects in.
__attribute__((init_priority(101))) std::string EMailAddress;
__attribute__((init_priority(101))) std::string EMailObject;
TStringList* EMailMessage = nullptr;

void ClearLogOptions(void) { ApplyOptionDefaults(); }

void LoadLogOptions(const std::string& FileName) { LoadOptionFile(FileName); }

void SaveLogOptions(const std::string& FileName) { SaveOptionFile(FileName); }

std::string_view BuildVersionText = "5.0";

std::optional<std::string> ReadRootDir(std::string_view versionText) {
  std::string key(options::kHostKeyPrefix);
  key += versionText;
  return platform::ReadRegistryString(platform::SystemRegistry(),
                                      platform::RegistryRoot::LocalMachine, key,
                                      options::kRootDirValue);
}

std::string DefaultPathIn(std::string_view rootDir) {
  std::string path(rootDir);
  path += options::kDefaultOptionsFile;
  return path;
}

std::string DefaultPath(void) { return DefaultPathIn(ReadRootDir(BuildVersionText).value_or("")); }

namespace {

// The seven lists in the order the unit creates and frees them.
TStringList** const kLists[] = {&TypeString,        &MessageString,     &DLLString,   &RealTypeString,
                                &RealMessageString, &RealDLLString,     &EMailMessage};

}  // namespace

void QhOptionStartup(std::string_view buildVersionText) {
  BuildVersionText = buildVersionText;
  for (TStringList** list : kLists) *list = new TStringList;
  ClearLogOptions();
}

void QhOptionShutdown() {
  for (TStringList** list : kLists) {
    delete *list;
    *list = nullptr;
  }
  EMailObject.clear();
  EMailAddress.clear();
}

}  // namespace options
