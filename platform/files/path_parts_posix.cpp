// Host paths where the slash is the separator: a backslash is one too.
#include <algorithm>

#include "platform/files/path_parts.h"

namespace platform {

std::string LocalPath(std::string_view hostPath) {
  std::string path(hostPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace platform
