/*
 * Copies the host's path and, except on Windows, turns its backslashes into slashes.
 */
#include "addin/host_path.h"

#include <algorithm>

namespace qhaddin {

std::string LocalPath(std::string_view hostPath) {
  std::string path(hostPath);
#if !defined(_WIN32)
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

}  // namespace qhaddin
