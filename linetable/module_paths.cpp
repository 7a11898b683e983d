#include "linetable/module_paths.h"

namespace linetable {

namespace {
// The text without its last three characters; empty when it has no more than three.
std::string_view WithoutExtension(std::string_view text) {
  return text.substr(0, text.size() > 3 ? text.size() - 3 : 0);
}
}  // namespace

std::string_view FileNamePart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string ModuleNameFor(std::string_view modulePath) {
  std::string name(WithoutExtension(FileNamePart(modulePath)));
  name += "dpr";
  return name;
}

std::string MapPathFor(std::string_view modulePath) {
  std::string path(WithoutExtension(modulePath));
  path += "map";
  return path;
}

}  // namespace linetable
