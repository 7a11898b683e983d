// A program whose output goes into a pipe may outlive its reader (`quillhook dump X | head -1`).
// Where the system signals a write to such a pipe with SIGPIPE, whose default action ends the
// process at once (exit status 141 in a shell), a program that must finish its work, or report
// the lost output by its own exit code, ignores the signal and sees the write fail with EPIPE.
#pragma once

#include "platform/export.h"

namespace platform {

// Makes a write to a pipe without a reader fail with EPIPE instead of ending the process;
// called once at the start of a program. Does nothing where there is no such signal (Windows:
// the write fails with an error of its own).
QH_PLATFORM_API void FailWritesToClosedPipes();

}  // namespace platform
