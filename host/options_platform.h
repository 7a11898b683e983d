// What differs between Linux and Windows when the host shows the options dialog as another
// package would: how that package gets at the loaded package's names, where the stand-in
// package lies, which backend gives a real window, and how a temporary file is made.
// options_platform_posix.cpp and options_platform_win32.cpp hold the two sides.
#pragma once

#include <memory>
#include <string>

#include "forms/backend.h"
#include "host/package.h"

namespace host {

// Makes the names of `package` reachable from libraries loaded after it, for as long as the
// returned holder lives. Linux: the package's names become global (a later module's undefined
// names resolve to them). Windows: nothing to do, the stand-in imports them from the package
// DLL by its name. Throws PackageError.
std::shared_ptr<void> ShareNames(const LoadedPackage& package);

// The module standing in for another package that uses the dialog of the package loaded from
// `packagePath`, in `folder`: one for all builds on Linux (it takes the names of whatever
// package is loaded); on Windows one per build, qhoptionscallerN.dll, which imports the dialog
// from QuillhookN.dll by that name, so N is read from the loaded package's file name (a
// --package-file of another build, or of another name, would otherwise bring a second package
// into the process). Throws PackageError when that name is none of QuillhookN.dll.
std::string OptionsCallerFileName(const std::string& folder, const std::string& packagePath);

// The backend that shows the dialog in a real window; null when the control layer's default
// already does (Windows: the Win32 backend).
std::unique_ptr<forms::Backend> MakeWindowBackend();

// A new empty file in the temporary folder; its path. Throws platform::WriteError.
std::string MakeTemporaryFile();

}  // namespace host
