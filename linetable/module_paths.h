// Names derived from a module's path: the module name stored in the table and the path of the
// map file the linker wrote beside it. Paths are taken as text; a folder separator is "\",
// ":" or "/".
#pragma once

#include <string>
#include <string_view>

namespace linetable {

// What follows the last "\", ":" or "/" of `path` (all of it when there is none).
std::string_view FileNamePart(std::string_view path);

// The file-name part of `modulePath` with its last three characters replaced by "dpr":
// C:\Work\Demo.exe gives Demo.dpr.
std::string ModuleNameFor(std::string_view modulePath);

// `modulePath` without its last three characters, followed by "map": C:\Work\Demo.exe gives
// C:\Work\Demo.map, and a path of three characters or fewer gives "map".
std::string MapPathFor(std::string_view modulePath);

}  // namespace linetable
