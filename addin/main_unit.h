// Unit Main: registration with the host and the notifier that receives the host's events.
#pragma once

#include <cstdint>
#include <string>

#include "addin/package_build.h"
#include "toolintf/tool_intf.h"

namespace addin {

// The notifier handed to the host: event 0 runs PrepareCompile, event 1 with a true flag runs
// CompileFinished; every other event, and every file event, is ignored.
class TNewAddIn : public toolintf::TIAddInNotifier {
 public:
  void HandleFileEvent(toolintf::TFileNotification notifyCode, const std::string& fileName,
                       bool& cancel) override;
  void HandleIdeEvent(std::uint8_t eventCode, bool& flag) override;
};

// The one notifier: empty until Register, empty again after finalisation.
extern TNewAddIn* AddInNotifier;

// Writes D=1 to [Compiler] and MapFile=3 to [Linker] of the host's default project options
// (only when the registry names the host's folder), then creates the notifier and hands it to
// the host. Errors of the options file (platform::Error) propagate before the notifier is made.
// Without tool services there is no one to hand the notifier to, and none is made.
void Register();

// Writes the two keys of Register into the options file at `path` (a local path).
void WriteDefaultProjectOptions(const std::string& path);

// Unit start-up and finalisation (package load and unload). Start-up takes the package
// build's values; finalisation takes the notifier back from the host (when there is one) and
// frees it.
void MainStartup(const PackageBuild& build);
void MainFinalization();

}  // namespace addin
