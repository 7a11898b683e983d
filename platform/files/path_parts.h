// Paths taken as text: the folder part and the file-name part, split as the host's run-time
// library splits them (at the last "\", ":" or "/"; the folder part keeps its trailing
// separator, so joining the two gives the path back), and a host path as a local one.
#pragma once

#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// Everything up to and including the last separator; empty when there is none.
inline std::string_view FolderPart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:/");
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

// What follows the last separator; all of `path` when there is none.
inline std::string_view BareFileName(std::string_view path) { return path.substr(FolderPart(path).size()); }

// A path from the host's registry, which keeps the host's backslashes ("ROOT\Bin\DefProj.dof"),
// as a path this system's file functions open: as it is on Windows (path_parts_win32.cpp);
// elsewhere a backslash is a separator too (path_parts_posix.cpp).
QH_PLATFORM_API std::string LocalPath(std::string_view hostPath);

}  // namespace platform
