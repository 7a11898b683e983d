// Host paths on Windows: the host's own paths, as they are.
#include "platform/files/path_parts.h"

namespace platform {

std::string LocalPath(std::string_view hostPath) { return std::string(hostPath); }

}  // namespace platform
