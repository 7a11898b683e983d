// What stands at a path and the few changes to folders and files that the package, the host and
// the tools make besides reading and writing files: through the same calls as every other file
// operation of this layer (on Windows the ANSI calls, so that a path names the same file for
// all of them; file_system_win32.cpp), never through std::filesystem, whose narrow paths
// mingw's library converts by another code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/export.h"

namespace platform {

// What a path names.
enum class PathKind { Missing, RegularFile, Folder, NamedPipe, Device, Socket, Other };

// What stands at `path` (links followed); Missing also when it cannot be looked at.
QH_PLATFORM_API PathKind KindOfPath(const std::string& path);

inline bool IsRegularFile(const std::string& path) { return KindOfPath(path) == PathKind::RegularFile; }
inline bool IsFolder(const std::string& path) { return KindOfPath(path) == PathKind::Folder; }

// A file's size and last-write time, for telling whether a program rewrote it.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t writeTime = 0;  // in the system's own unit
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path`; nullopt when there is none or it cannot be read.
QH_PLATFORM_API std::optional<FileStamp> StampOf(const std::string& path);

// Deletes the regular file at `path`, one that we made (a map the package is about to have
// written anew); a folder or anything else of that name is left alone. False when nothing was
// deleted.
QH_PLATFORM_API bool RemoveFileWeMade(const std::string& path);

// Creates the folder `path` and the folders on the way that are missing. WriteError (with the
// folder and the reason) when one cannot be created.
QH_PLATFORM_API void CreateFolders(const std::string& path);

// `path` as a full path from the root, "." and ".." taken out (relative to the current folder).
QH_PLATFORM_API std::string AbsolutePath(const std::string& path);

// `name` inside `folder`, joined with the system's separator.
QH_PLATFORM_API std::string JoinPath(const std::string& folder, const std::string& name);

// The system's folder for temporary files.
QH_PLATFORM_API std::string TemporaryFolder();

}  // namespace platform
