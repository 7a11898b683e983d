// The Windows host has no options command yet: on Windows the dialogs are shown by the package's
// own Win32 backend (forms/win32/), and forms/win32/wine_dialogs_test.sh opens them through
// qh-dialogs.exe. The command says so instead of showing nothing.
#include "host/options_session.h"
#include "platform/errors.h"

namespace qhhost {

int RunOptionsDialog(LoadedPackage&, HostServices&, const std::string&, const std::filesystem::path&,
                     const OptionsRequest&, std::ostream&) {
  throw platform::Error("the options command is not in the Windows host yet; qh-dialogs.exe shows the dialogs");
}

}  // namespace qhhost
