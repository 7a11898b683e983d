// Unit QhConsts: names shared by the package's units. It holds no code; the package still
// counts it first in its start-up order.
#pragma once

#include <string_view>

#include "toolintf/host_keys.h"

namespace options {

// The runtime unit that the developer's program compiles in, and the name that the
// uses-clause edit puts into the program source; option files hold its options in a section of
// this name, and the dialog's captions name it.
inline constexpr std::string_view kRuntimeUnitName = "Errantscribe";

// The host's default project options file, below its installation folder, and the registry
// key under HKEY_LOCAL_MACHINE (followed by the host version) whose "RootDir" names that folder.
inline constexpr std::string_view kDefaultOptionsFile = "\\Bin\\DefProj.dof";
inline constexpr std::string_view kHostKeyPrefix = toolintf::kHostKeyPrefix;
inline constexpr std::string_view kRootDirValue = "RootDir";

}  // namespace options
