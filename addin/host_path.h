// Paths that come from the host's registry keep the host's backslashes ("ROOT\Bin\DefProj.dof").
// On Windows they are used as they are; on other systems a backslash is a separator too.
#pragma once

#include <string>
#include <string_view>

namespace qhaddin {

// `hostPath` as a path this system's file functions can open.
std::string LocalPath(std::string_view hostPath);

}  // namespace qhaddin
