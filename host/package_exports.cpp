// The package's exports as the host reaches them by name; the same on every platform, over
// the loader's Symbol() of package_posix.cpp (dlopen) or package_win32.cpp (LoadLibrary).
#include "host/package.h"
#include "options/string_list.h"

namespace host {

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

bool& LoadedPackage::ActivateLog() const {
  auto* flag = static_cast<bool*>(Symbol("ActivateLog"));
  if (flag == nullptr) throw PackageError(path_ + ": the package exports no ActivateLog");
  return *flag;
}

options::TStringList& LoadedPackage::RealDLLString() const {
  auto* list = static_cast<options::TStringList**>(Symbol("RealDLLString"));
  if (list == nullptr || *list == nullptr)
    throw PackageError(path_ + ": the package exports no RealDLLString list");
  return **list;
}

}  // namespace host
