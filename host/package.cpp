/*
 * Wraps one dlopen handle and reaches a package's exports by name through Symbol. Once Unload has
 * cleared the handle, Symbol yields null, so Register and the variable accessors throw while the
 * text accessors return an empty string.
 */
#include "host/package.h"

#include <dlfcn.h>

#include "options/string_list.h"

namespace qhhost {

LoadedPackage::LoadedPackage(std::string path) : path_(std::move(path)) {
  // RTLD_LOCAL: the package's own names stay its own; it shares the platform and host
  // interface libraries with the host through their single copies.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // Reading dlerror clears it, so it is called once and kept.
    const char* reason = dlerror();
    throw PackageError("cannot load package " + path_ + ": " + (reason ? reason : "unknown reason"));
  }
}

LoadedPackage::~LoadedPackage() { Unload(); }

bool LoadedPackage::Unload() {
  if (handle_ == nullptr) return true;
  dlclose(handle_);
  // Cleared so that the destructor, running after an explicit Unload, does not close the handle
  // twice.
  handle_ = nullptr;
  // RTLD_NOLOAD loads nothing: it succeeds only if the library is still resident, and then adds a
  // reference that must be closed again.
  void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return true;
  dlclose(still);
  return false;
}

void* LoadedPackage::Symbol(const char* name) const {
  // On glibc a null handle is RTLD_DEFAULT, which would search the whole process instead.
  if (handle_ == nullptr) return nullptr;
  dlerror();
  return dlsym(handle_, name);
}

void LoadedPackage::Register() {
  auto* entry = reinterpret_cast<void (*)()>(Symbol("Register"));
  if (entry == nullptr) throw PackageError(path_ + ": the package exports no Register");
  entry();
}

std::string LoadedPackage::Description() const {
  auto* text = reinterpret_cast<const char* (*)()>(Symbol("PackageDescription"));
  const char* value = text ? text() : nullptr;
  return value ? value : "";
}

std::string LoadedPackage::Version() const {
  auto* text = reinterpret_cast<const char* (*)()>(Symbol("PackageVersion"));
  const char* value = text ? text() : nullptr;
  return value ? value : "";
}

// The reference points into the library's own data, so it must not be used after unloading.
bool& LoadedPackage::ActivateLog() const {
  auto* flag = static_cast<bool*>(Symbol("ActivateLog"));
  if (flag == nullptr) throw PackageError(path_ + ": the package exports no ActivateLog");
  return *flag;
}

qhoption::TStringList& LoadedPackage::RealDLLString() const {
  // The export is a pointer variable, so Symbol gives the pointer's address; the list itself may
  // still be null.
  auto* list = static_cast<qhoption::TStringList**>(Symbol("RealDLLString"));
  if (list == nullptr || *list == nullptr)
    throw PackageError(path_ + ": the package exports no RealDLLString list");
  return **list;
}

// For example, "out" and 5 give "out/libQuillhook5.so".
std::string PackageFileName(const std::string& libDir, int version) {
  return libDir + "/libQuillhook" + std::to_string(version) + ".so";
}

}  // namespace qhhost
