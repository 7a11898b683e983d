#include <windows.h>

#include "host/options_platform.h"
#include "platform/text/ascii_text.h"
#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/win32_error.h"

namespace host {

std::shared_ptr<void> ShareNames(const LoadedPackage&) {
  // The stand-in for the other package imports the dialog's names from QuillhookN.dll by the
  // DLL's name, and the loader binds them to the package already loaded under that name.
  return nullptr;
}

std::string OptionsCallerFileName(const std::string& folder, const std::string& packagePath) {
  const std::string_view name = platform::BareFileName(packagePath);
  for (int version : {5, 4, 3}) {
    if (platform::AsciiIEquals(name, platform::BareFileName(PackageFileName(".", version))))
      return folder + "\\qhoptionscaller" + std::to_string(version) + ".dll";
  }
  throw PackageError(packagePath + ": the options command needs a package file named Quillhook5.dll, Quillhook4.dll "
                     "or Quillhook3.dll; the stand-in for the other package imports the dialog from the DLL of "
                     "that name");
}

std::unique_ptr<forms::Backend> MakeWindowBackend() { return nullptr; }

std::string MakeTemporaryFile() {
  const std::string folder = platform::TemporaryFolder();
  char path[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "qho", 0, path) == 0)
    throw platform::WriteError(folder, "cannot make a temporary file: " + platform::Win32ErrorText(GetLastError()));
  return path;
}

}  // namespace host
