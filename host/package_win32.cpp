#include <windows.h>

#include "host/package.h"
#include "options/string_list.h"
#include "platform/win32_error.h"

namespace host {

namespace {

HMODULE ToModule(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

LoadedPackage::LoadedPackage(std::string path, std::string_view what) : path_(std::move(path)) {
  // With a full path, the package's own imports (the platform and host interface DLLs) are
  // looked for in the package's folder first, wherever the host program lies.
  handle_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle_ == nullptr)
    throw PackageError("cannot load " + std::string(what) + " " + path_ + ": " + platform::Win32ErrorText(GetLastError()));
}

LoadedPackage::~LoadedPackage() { Unload(); }

bool LoadedPackage::Unload() {
  if (handle_ == nullptr) return true;
  FreeLibrary(ToModule(handle_));
  handle_ = nullptr;
  HMODULE still = nullptr;
  // Looks without adding a reference: is the library still mapped?
  return !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path_.c_str(), &still);
}

void* LoadedPackage::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(ToModule(handle_), name));
}

std::string PackageFileName(const std::string& libDir, int version) {
  return libDir + "\\Quillhook" + std::to_string(version) + ".dll";
}

}  // namespace host
