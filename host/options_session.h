// The stand-in host's `options` command: it shows the loaded package's options dialog the way
// another package would (create, show modally, free), with the host's services present and,
// when asked, a project open, then reports what OK committed and what it wrote.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_services.h"
#include "host/package.h"

namespace qhhost {

struct OptionsRequest {
  std::string project;              // a program project to open first; empty: none
  std::vector<std::string> clicks;  // controls a scripted user clicks first, by name ("Default")
  std::string press;                // "ok" or "cancel": a scripted user leaves; empty: a person
                                    // takes over after the clicks, in a window
};

// Shows the dialog of `package`; `callerModule` is the module that stands in for the other
// package, `defaultOptions` the host's default project options file. Returns 0 on OK, 1 on
// Cancel. Throws PackageError or platform errors.
int RunOptionsDialog(LoadedPackage& package, HostServices& services, const std::string& callerModule,
                     const std::filesystem::path& defaultOptions, const OptionsRequest& request,
                     std::ostream& out);

}  // namespace qhhost
