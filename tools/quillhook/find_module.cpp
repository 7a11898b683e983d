/*
 * Reads the line table appended to an executable, reports when there is none, and finds the code
 * section of the program file behind a module. A table with followedBy set is still returned after
 * its note is printed, so only nullopt means failure.
 */
#include "tools/quillhook/find_module.h"


#include "linetable/module_paths.h"
#include "linetable/table_end.h"
#include "platform/files/path_parts.h"
#include "tools/quillhook/address.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/json_text.h"

namespace quillhook {
std::string NoSuchModuleMessage(std::string_view exe, const std::vector<std::string>& names, std::string_view name) {
  std::string message(exe);
  if (names.empty()) return message + ": the line table holds no module";
  message += ": the line table has no module \"" + EscapeControls(name) + "\"; it has ";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + EscapeControls(names[i]);
  return message;
}

void ReportNoTable(const std::string& exe) { PrintError(NoTableMessage(exe, linetable::ReadHiddenTable(exe))); }

std::optional<linetable::LineTable> ReadTableOrReport(const std::string& exe) {
  std::optional<linetable::LineTable> table = linetable::ReadLineTable(exe);
  if (!table) ReportNoTable(exe);
  else if (table->followedBy) PrintError(FollowingNote(exe, *table->followedBy));
  return table;
}

std::optional<linetable::CodeSection> CodeSectionOf(const std::string& exe, std::size_t index, const std::string& name) {
  if (index == 0) return linetable::ReadCodeSection(exe);
  // Without this check the unsigned size() - 3 would wrap for a shorter name.
  if (name.size() < 3) return std::nullopt;
  // Only the last three characters go and the dot stays: "Tools.dpr" becomes "Tools." and then
  // "Tools.dll", in the folder of `exe`.
  return linetable::ReadCodeSection(std::string(platform::FolderPart(exe)) + name.substr(0, name.size() - 3) + "dll");
}

}  // namespace quillhook
