// The folder part and the file-name part of a path taken as text, as the host's run-time
// library splits them: at the last "\", ":" or "/". The folder part keeps its trailing
// separator, so joining the two parts gives the path back.
#pragma once

#include <string_view>

namespace platform {

// Everything up to and including the last separator; empty when there is none.
inline std::string_view FolderPart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:/");
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

// What follows the last separator; all of `path` when there is none.
inline std::string_view BareFileName(std::string_view path) { return path.substr(FolderPart(path).size()); }

}  // namespace platform
