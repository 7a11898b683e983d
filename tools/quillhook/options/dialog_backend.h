// The toolkit that shows the options dialog for `quillhook options edit`.
// dialog_backend_posix.cpp and dialog_backend_win32.cpp hold the two sides.
#pragma once

#include <memory>

#include "forms/backend.h"

namespace quillhook {

// The backend that shows the dialog in a real window in this build: Qt on Linux; null on
// Windows, where the control layer's default, the Win32 backend, already does.
std::unique_ptr<forms::Backend> MakeDialogBackend();

}  // namespace quillhook
