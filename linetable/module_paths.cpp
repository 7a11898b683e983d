#include "linetable/module_paths.h"

#include "platform/ascii_text.h"

namespace linetable {

std::string_view FileNamePart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string ModuleNameFor(std::string_view modulePath) {
  return platform::ReplaceLastThree(FileNamePart(modulePath), "dpr");
}

std::string MapPathFor(std::string_view modulePath) { return platform::ReplaceLastThree(modulePath, "map"); }

}  // namespace linetable
