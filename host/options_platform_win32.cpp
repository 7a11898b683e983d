#include <windows.h>

#include <filesystem>

#include "host/options_platform.h"
#include "platform/errors.h"
#include "platform/win32_error.h"

namespace qhhost {

std::shared_ptr<void> ShareNames(const LoadedPackage&) {
  // The stand-in for the other package imports the dialog's names from QuillhookN.dll by the
  // DLL's name, and the loader binds them to the package already loaded under that name.
  return nullptr;
}

std::string OptionsCallerFileName(const std::string& folder, int version) {
  return folder + "\\qhoptionscaller" + std::to_string(version) + ".dll";
}

std::unique_ptr<forms::Backend> MakeWindowBackend() { return nullptr; }

std::string MakeTemporaryFile() {
  const std::string folder = std::filesystem::temp_directory_path().string();
  char path[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "qho", 0, path) == 0)
    throw platform::WriteError(folder, "cannot make a temporary file: " + platform::Win32ErrorText(GetLastError()));
  return path;
}

}  // namespace qhhost
