/*
 * Reads the line table of an executable and works out module places for the commands, printing the
 * reason when either cannot be done. Callers get an empty optional after a failure and need only
 * choose an exit code. A missing table and an unknown module name each have their own message, and
 * the latter lists the names that would have matched.
 */
#include "tools/quillhook/tables/find_module.h"

#include "linetable/table_end.h"
#include "crashinfo/address.h"
#include "tools/quillhook/command.h"
#include "crashinfo/json_text.h"

namespace quillhook {

std::string NoSuchModuleMessage(std::string_view exe, const std::vector<std::string>& names, std::string_view name) {
  std::string message(exe);
  if (names.empty()) return message + ": the line table holds no module";
  message += ": the line table has no module \"" + crashinfo::EscapeControls(name) + "\"; it has ";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + crashinfo::EscapeControls(names[i]);
  return message;
}

void ReportNoTable(const std::string& exe) { PrintError(crashinfo::NoTableMessage(exe, linetable::ReadHiddenTable(exe))); }

// Data after the table brings only a note: the table is still returned, so an empty result always
// means that none was read.
std::optional<linetable::LineTable> ReadTableOrReport(const std::string& exe) {
  std::optional<linetable::LineTable> table = linetable::ReadLineTable(exe);
  if (!table) ReportNoTable(exe);
  else if (table->followedBy) PrintError(crashinfo::FollowingNote(exe, *table->followedBy));
  return table;
}

std::optional<crashinfo::ModulePlaces> PlacesOrReport(const std::string& exe, std::vector<std::string> known,
                                           std::size_t moduleIndex, const std::vector<std::string>& bases,
                                           crashinfo::AllModuleNames allNames) {
  std::vector<crashinfo::LoadBase> loadBases;
  // Dereferenced unchecked, so each string must already have passed ParseLoadBase when the options
  // were parsed.
  for (const std::string& base : bases) loadBases.push_back(*crashinfo::ParseLoadBase(base));  // the option's check
  // Taken before loadBases is moved from in the next statement, where its contents could no longer
  // be relied on.
  const bool absolute = !loadBases.empty();
  crashinfo::ModulePlaces places(exe, std::move(known), moduleIndex, std::move(loadBases), absolute, std::move(allNames));
  // The names are collected from places itself, so the message lists the modules the base was
  // matched against.
  if (const crashinfo::LoadBase* unknown = places.UnknownBase()) {
    std::vector<std::string> names;
    for (const crashinfo::PlacedModule& module : places.AllModules()) names.push_back(module.name);
    PrintError("--base " + crashinfo::EscapeControls(unknown->module) + "=...: " + NoSuchModuleMessage(exe, names, unknown->module));
    return std::nullopt;
  }
  return places;
}

}  // namespace quillhook
