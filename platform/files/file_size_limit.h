// A process that writes files may meet a limit on their size (ulimit -f). Where the system
// signals that with SIGXFSZ, whose default action kills the process, a writer that wants to
// undo or report a half-done write must ignore the signal and see the write fail with EFBIG.
#pragma once

#include "platform/export.h"

namespace platform {

// Makes a write past the file-size limit fail with an error instead of ending the process;
// called once at the start of a program that writes files. Does nothing where there is no
// such signal.
QH_PLATFORM_API void FailWritesPastFileSizeLimit();

}  // namespace platform
