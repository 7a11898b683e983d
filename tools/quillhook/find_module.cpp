#include "tools/quillhook/find_module.h"

#include <algorithm>
#include <cctype>

namespace quillhook {

const linetable::ModuleRecord* FindModule(const linetable::LineTable& table, std::string_view name) {
  if (table.modules.empty()) return nullptr;
  if (name.empty()) return &table.modules.front();
  const auto sameLetters = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  for (const auto& module : table.modules) {
    if (std::equal(name.begin(), name.end(), module.name.begin(), module.name.end(), sameLetters)) {
      return &module;
    }
  }
  return nullptr;
}

std::string NoSuchModule(std::string_view exe, const linetable::LineTable& table,
                         std::string_view name) {
  std::string message(exe);
  if (table.modules.empty()) return message + ": the line table holds no module";
  message += ": the line table has no module \"";
  message += name;
  message += "\"; it has ";
  for (std::size_t i = 0; i < table.modules.size(); ++i) {
    message += (i ? ", " : "") + table.modules[i].name;
  }
  return message;
}

}  // namespace quillhook
