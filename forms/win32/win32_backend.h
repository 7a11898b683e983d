// The Win32 backend of the control layer: real windows and common controls for the forms, in
// the Windows builds (which have no Qt). Install it with forms::SetBackend or ScopedBackend
// before a form is shown.
#pragma once

#include <memory>

#include "forms/backend.h"

namespace forms::win32 {

std::unique_ptr<Backend> MakeWin32Backend();

}  // namespace forms::win32
