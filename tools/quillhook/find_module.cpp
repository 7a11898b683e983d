#include "tools/quillhook/find_module.h"

#include "tools/quillhook/json_text.h"

namespace quillhook {

std::string NoSuchModule(std::string_view exe, const linetable::LineTable& table, std::string_view name) {
  std::string message(exe);
  if (table.modules.empty()) return message + ": the line table holds no module";
  message += ": the line table has no module \"" + EscapeControls(name) + "\"; it has ";
  for (std::size_t i = 0; i < table.modules.size(); ++i) {
    message += (i ? ", " : "") + EscapeControls(table.modules[i].name);
  }
  return message;
}

}  // namespace quillhook
