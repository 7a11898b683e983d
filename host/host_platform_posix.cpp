/*
 * Finds the host's root and package folders from the environment and the running program's own
 * path, and publishes the root folder under a per-version key in the process-wide memory registry.
 */
#include <cstdlib>
#include <filesystem>

#include "host/host_platform.h"
#include "options/qh_consts.h"
#include "platform/errors.h"
#include "platform/registry/memory_registry.h"

namespace host {

namespace fs = std::filesystem;

std::string DefaultRootFolder() {
  // A relative or empty value is passed over: XDG_DATA_HOME=data with HOME=/home/u gives
  // /home/u/.local/share/quillhook-host.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return (fs::path(data) / "quillhook-host").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local/share/quillhook-host").string();
  throw platform::Error("no HOME to put the host root folder in; give --root DIR");
}

std::string PackagesFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "lib";
  // Two steps up from the program, then lib: /opt/q/bin/host gives /opt/q/lib.
  return (self.parent_path().parent_path() / "lib").string();
}

// The stand-in registry lives as long as the process; nothing is left behind to restore.
struct RootDirRegistration::Saved {};

RootDirRegistration::RootDirRegistration(const std::string& versionText, const std::string& root) {
  const std::string key = std::string(options::kHostKeyPrefix) + versionText;
  platform::SharedMemoryRegistry().SetString(platform::RegistryRoot::LocalMachine, key,
                                             options::kRootDirValue, root);
  where_ = "HKEY_LOCAL_MACHINE\\" + key + " (the host's registry stand-in)";
}

RootDirRegistration::~RootDirRegistration() = default;

}  // namespace host
