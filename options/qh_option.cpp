#include "options/qh_option.h"

#include "options/qh_consts.h"
#include "platform/registry.h"

namespace qhoption {

TOptionsForm* OptionsForm = nullptr;
TStringList* TypeString = nullptr;
TStringList* MessageString = nullptr;
TStringList* DLLString = nullptr;
TStringList* RealTypeString = nullptr;
TStringList* RealMessageString = nullptr;
TStringList* RealDLLString = nullptr;
bool ActivateLog = true;
bool ActivateHandle = true;
bool SendEmail = false;
bool LSaveAll = false;
bool LRewriteLog = true;
bool LNotDuplicate = true;
bool LWriteAddress = false;
bool LWriteAddNoLine = false;
bool LCompName = true;
bool LTheDate = true;
bool LTheTime = true;
bool LActiveForm = true;
bool LActiveControl = true;
bool LExceptionType = true;
bool LExceptionMessage = true;
bool LVersionNumber = true;
std::int32_t LErrorsNumber = 0;
// Constructed ahead of every initialiser without a priority, the package's start-up function
// included, whatever order the loader runs the initialisers of the package's objects in.
__attribute__((init_priority(101))) std::string EMailAddress;
__attribute__((init_priority(101))) std::string EMailObject;
TStringList* EMailMessage = nullptr;

void ClearLogOptions(void) {
  RealTypeString->Clear();
  RealMessageString->Clear();
  RealDLLString->Clear();
  EMailMessage->Clear();
  EMailAddress.clear();
  EMailObject.clear();
  ActivateLog = true;
  ActivateHandle = true;
  SendEmail = false;
  LSaveAll = false;
  LRewriteLog = true;
  LNotDuplicate = true;
  LWriteAddress = false;
  LWriteAddNoLine = false;
  LCompName = true;
  LTheDate = true;
  LTheTime = true;
  LActiveForm = true;
  LActiveControl = true;
  LExceptionType = true;
  LExceptionMessage = true;
  LVersionNumber = true;
  LErrorsNumber = 0;
}

std::string_view BuildVersionText = "5.0";

std::optional<std::string> ReadRootDir(std::string_view versionText) {
  std::string key(qhconsts::kHostKeyPrefix);
  key += versionText;
  return platform::ReadRegistryString(platform::SystemRegistry(),
                                      platform::RegistryRoot::LocalMachine, key,
                                      qhconsts::kRootDirValue);
}

std::string DefaultPathIn(std::string_view rootDir) {
  std::string path(rootDir);
  path += qhconsts::kDefaultOptionsFile;
  return path;
}

std::string DefaultPath(void) { return DefaultPathIn(ReadRootDir(BuildVersionText).value_or("")); }

namespace {

// The seven lists in the order the unit creates and frees them.
TStringList** const kLists[] = {&TypeString,        &MessageString,     &DLLString,   &RealTypeString,
                                &RealMessageString, &RealDLLString,     &EMailMessage};

}  // namespace

void UnitStartup(std::string_view buildVersionText) {
  BuildVersionText = buildVersionText;
  for (TStringList** list : kLists) *list = new TStringList;
  ClearLogOptions();
}

void UnitShutdown() {
  for (TStringList** list : kLists) {
    delete *list;
    *list = nullptr;
  }
  EMailObject.clear();
  EMailAddress.clear();
}

}  // namespace qhoption
