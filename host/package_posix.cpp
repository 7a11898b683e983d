#include "host/package.h"

#include <dlfcn.h>

namespace host {

LoadedPackage::LoadedPackage(std::string path, std::string_view what) : path_(std::move(path)) {
  // RTLD_LOCAL: the package's own names stay its own; it shares the platform and host
  // interface libraries with the host through their single copies.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw PackageError("cannot load " + std::string(what) + " " + path_ + ": " + (reason ? reason : "unknown reason"));
  }
}

LoadedPackage::~LoadedPackage() { Unload(); }

bool LoadedPackage::Unload() {
  if (handle_ == nullptr) return true;
  dlclose(handle_);
  handle_ = nullptr;
  void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return true;
  dlclose(still);
  return false;
}

void* LoadedPackage::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  return dlsym(handle_, name);
}

std::string PackageFileName(const std::string& libDir, int version) {
  return libDir + "/libQuillhook" + std::to_string(version) + ".so";
}

}  // namespace host
