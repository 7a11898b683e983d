// The registry keys of the host IDE that this system reads (its installation folder, under
// HKEY_LOCAL_MACHINE) and writes (its library search path, under HKEY_CURRENT_USER).
#pragma once

#include <string_view>

namespace toolintf {

// The start of every key of the host IDE, in either root; the IDE's version text ("5.0")
// follows it. Registry paths match without regard to letter case.
inline constexpr std::string_view kHostKeyPrefix = "Software\\Borland\\Delphi\\";

}  // namespace toolintf
