// The backend in place while no other is installed (backend.h): the headless one, or on Windows
// builds the Win32 one, since the forms there are the system's own windows as message boxes are
// MessageBoxA. One file per system (default_backend_posix.cpp, default_backend_win32.cpp), picked
// by CMake.
#pragma once

#include "forms/backend.h"

namespace forms {

// Made on first use and kept for the life of the process.
Backend& DefaultBackend();

}  // namespace forms
