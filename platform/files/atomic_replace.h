// Atomic whole-file replacement, for the small text files the system keeps (INI and option
// files): a reader sees either the whole old file or the whole new one, never a part.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

// Replaces the file at `path` (or creates it) with `bytes`: writes a temporary file beside
// it, flushes it to the disk and renames it over the old one, so that readers see either the
// whole old file or the whole new one. A replaced file keeps its permission bits (and, where
// the process may set it, its owner). On POSIX a symbolic link keeps pointing at the replaced
// file (its target is what is replaced); on Windows the rename replaces a link at `path` itself
// with the new file.
// A file that is read-only (no write permission in its mode, whoever runs the process, as
// Windows' read-only attribute) or not a regular file is not replaced: WriteError naming it.
// WriteError with the path and the reason when any step fails; the old file is then untouched
// and no temporary file is left behind.
QH_PLATFORM_API void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
