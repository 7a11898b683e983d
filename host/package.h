// One package build loaded into the stand-in host: loading runs the package's start-up,
// Register hands its notifier to the host, and unloading runs its shut-down, which takes the
// notifier back. The exported option variables are reached by name, as other packages do.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace options {
class TStringList;
}

namespace host {

// A package that cannot be loaded, or lacks an export the host needs.
class PackageError : public platform::Error {
 public:
  using platform::Error::Error;
};

class LoadedPackage {
 public:
  // Loads the shared library at `path`; its start-up runs now. Throws PackageError with the
  // loader's reason, calling the library `what` ("package", or what else it is).
  explicit LoadedPackage(std::string path, std::string_view what = "package");
  // Unloads it; its shut-down runs now (unless something else still holds the library).
  ~LoadedPackage();
  LoadedPackage(const LoadedPackage&) = delete;
  LoadedPackage& operator=(const LoadedPackage&) = delete;

  const std::string& path() const { return path_; }

  // Calls the exported Register. Errors it raises propagate.
  void Register();

  // The package's description and version texts; empty when it exports none.
  std::string Description() const;
  std::string Version() const;

  // The exported option variables. Throws PackageError when one is missing.
  bool& ActivateLog() const;
  options::TStringList& RealDLLString() const;

  // Unloads now; true when the library is gone from the process afterwards.
  bool Unload();

  // The address of the export `name`; nullptr when there is none or the package is unloaded.
  void* Symbol(const char* name) const;

 private:

  std::string path_;
  void* handle_ = nullptr;
};

// The library file of package build `version` (5, 4 or 3) in `libDir`.
std::string PackageFileName(const std::string& libDir, int version);

}  // namespace host
