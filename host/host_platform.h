// What the stand-in host does differently on Linux and on Windows: where its root folder and
// the package builds are, and how it tells the package where the host is installed (the
// registry value "RootDir"). host_platform_posix.cpp and host_platform_win32.cpp hold the two
// sides; the message boxes have their own pair (host_message_boxes.h).
#pragma once

#include <memory>
#include <string>

namespace host {

// The host root folder when none is given: quillhook-host under the user's data folder
// (XDG_DATA_HOME or ~/.local/share on Linux, %LOCALAPPDATA% on Windows). Throws
// platform::Error when there is no such folder.
std::string DefaultRootFolder();

// The folder that holds the package builds: lib/ beside the program's bin/ on Linux, the
// program's own folder on Windows.
std::string PackagesFolder();

// "RootDir" of HKEY_LOCAL_MACHINE's key for `versionText` ("5.0") set to `root`, as the IDE's
// installation leaves it, for as long as the object lives. On Linux this is the registry
// stand-in shared with the package; on Windows it is the real registry, and the previous
// value (or its absence, and any key created for it) comes back when the object goes.
class RootDirRegistration {
 public:
  RootDirRegistration(const std::string& versionText, const std::string& root);
  ~RootDirRegistration();
  RootDirRegistration(const RootDirRegistration&) = delete;
  RootDirRegistration& operator=(const RootDirRegistration&) = delete;

  // Where the value went, for the host's report ("HKEY_LOCAL_MACHINE\SOFTWARE\...\5.0").
  const std::string& where() const { return where_; }

 private:
  struct Saved;
  std::string where_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace host
