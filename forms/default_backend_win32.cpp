/*
 * Hands out one shared Win32 backend, owned by a function-local pointer.
 */
#include "forms/default_backend.h"

#include <memory>

#include "forms/win32/win32_backend.h"

namespace forms {

Backend& DefaultBackend() {
  static const std::unique_ptr<Backend> windows = win32::MakeWin32Backend();
  return *windows;
}

}  // namespace forms
