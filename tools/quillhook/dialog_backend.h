// The toolkit that shows the options dialog for `quillhook options edit`.
// dialog_backend_posix.cpp and dialog_backend_win32.cpp hold the two sides.
#pragma once

#include <memory>

#include "forms/backend.h"

namespace quillhook {

// The backend that shows the dialog in this build: Qt on Linux. The Windows build offers none
// yet and throws platform::Error, which tells to use `options set` instead.
std::unique_ptr<forms::Backend> MakeDialogBackend();

}  // namespace quillhook
