#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "forms/qt/qt_backend.h"
#include "host/options_platform.h"
#include "platform/errors.h"

namespace host {

std::shared_ptr<void> ShareNames(const LoadedPackage& package) {
  // Opening the loaded package again with RTLD_GLOBAL puts its names in the global scope,
  // where a module loaded later finds its undefined names, as a package requiring this one.
  void* global = dlopen(package.path().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
  if (!global) {
    const char* reason = dlerror();
    throw PackageError("cannot share the names of " + package.path() + ": " + (reason ? reason : "unknown reason"));
  }
  return std::shared_ptr<void>(global, [](void* handle) { dlclose(handle); });
}

std::string OptionsCallerFileName(const std::string& folder, const std::string&) {
  return folder + "/libqhoptionscaller.so";
}

std::unique_ptr<forms::Backend> MakeWindowBackend() { return forms::qt::MakeQtBackend(); }

std::string MakeTemporaryFile() {
  std::string path = (std::filesystem::temp_directory_path() / "quillhook-host-options-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) throw platform::WriteError(path, "cannot make a temporary file");
  close(fd);
  return path;
}

}  // namespace host
