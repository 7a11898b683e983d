// Opening a path only when it is a regular file, for the POSIX file primitives
// (input_file_posix.cpp, file_append_posix.cpp, replace_lock_posix.cpp) and what they share.
// POSIX builds only; private to the library.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Opens `path` with `flags` without blocking (a named pipe would wait for a writer) and checks
// that it is a regular file; `info` receives its metadata. -1 with errno ENOENT/ENOTDIR when
// there is nothing there; FileOpenError ("PATH: DOING: what is wrong") for anything else.
int OpenRegular(const std::string& path, int flags, const char* doing, struct stat& info);

// Waits until this descriptor holds the exclusive flock(2) lock of its file; FileOpenError
// naming `path` when it cannot be taken.
void WaitForExclusiveLock(int fd, const std::string& path);

// Whether the permission bits let this process write the file. Checked by mode, as Windows
// checks its read-only attribute: root passes every access check, so root goes by the owner's
// bit; a read-only file is refused alike for everyone.
bool WritableByMode(const struct stat& info);

// The folder holding `path`: "." for a bare name.
std::string ParentFolder(const std::string& path);

}  // namespace platform
