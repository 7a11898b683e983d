#include "addin/main_unit.h"

#include "addin/compile_hooks.h"
#include "platform/files/path_parts.h"
#include "options/qh_consts.h"
#include "options/qh_option.h"
#include "platform/ini/ini_file.h"

namespace addin {

using toolintf::ToolServices;

TNewAddIn* AddInNotifier = nullptr;
PackageBuild ThisBuild;

void TNewAddIn::HandleFileEvent(toolintf::TFileNotification, const std::string&, bool&) {}

void TNewAddIn::HandleIdeEvent(std::uint8_t eventCode, bool& flag) {
  if (eventCode == toolintf::kEventBeforeCompile) {
    PrepareCompile();
  } else if (eventCode == toolintf::kEventAfterCompile && flag) {
    CompileFinished();
  }
}

void WriteDefaultProjectOptions(const std::string& path) {
  platform::IniFile ini(path);
  ini.WriteString("Compiler", "D", "1");
  ini.WriteString("Linker", "MapFile", "3");
}

void Register() {
  // Without the host's folder the path would be a bare "\Bin\DefProj.dof" at the root of a
  // drive: an options file there helps no one, so none is written.
  const std::optional<std::string> rootDir = options::ReadRootDir(options::BuildVersionText);
  if (rootDir && !rootDir->empty()) {
    WriteDefaultProjectOptions(platform::LocalPath(options::DefaultPathIn(*rootDir)));
  }
  if (ToolServices == nullptr || AddInNotifier != nullptr) return;
  AddInNotifier = new TNewAddIn;
  ToolServices->AddNotifier(AddInNotifier);
}

void MainStartup(const PackageBuild& build) {
  ThisBuild = build;
  LastExeTime = 0.0;
}

void MainFinalization() {
  if (AddInNotifier == nullptr) return;
  if (ToolServices != nullptr) ToolServices->RemoveNotifier(AddInNotifier);
  // Without a host there is no one to take it back from, but it is still ours to free.
  AddInNotifier->Free();
  AddInNotifier = nullptr;
}

}  // namespace addin
