/*
 * Derives names from a module path by cutting off the folder or swapping the last three
 * characters.
 */
#include "linetable/module_paths.h"

#include "platform/text/ascii_text.h"
#include "platform/files/path_parts.h"

namespace linetable {

std::string_view FileNamePart(std::string_view path) { return platform::BareFileName(path); }

// The folder goes first, so only file-name characters are replaced.
std::string ModuleNameFor(std::string_view modulePath) {
  return platform::ReplaceLastThree(FileNamePart(modulePath), "dpr");
}

std::string MapPathFor(std::string_view modulePath) { return platform::ReplaceLastThree(modulePath, "map"); }

}  // namespace linetable
