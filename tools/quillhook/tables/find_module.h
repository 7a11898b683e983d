// How dump, lookup and symbolize begin: the line table appended to the executable and, for
// lookup and symbolize, the module asked for in it and where their addresses lie
// (module_places.h). When there is none, they say so in the same words and leave the exit code
// to the command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"
#include "tools/quillhook/command.h"
#include "crashinfo/module_places.h"
#include "crashinfo/no_table_message.h"

namespace quillhook {

// "EXE: the line table has no module "NAME"; it has A, B" (control bytes escaped), or that it
// holds none when `names` is empty.
std::string NoSuchModuleMessage(std::string_view exe, const std::vector<std::string>& names, std::string_view name);

// When `exe` has no line table its readers find, says so (PrintError), and what hides one near
// its end if something does (no_table_message.h).
void ReportNoTable(const std::string& exe);

// Whether the line table of `exe` was found (`found` is not nullopt) and holds the module `name`
// (found->moduleIndex); when not, PrintError has said which is missing, in the words above.
// When a code signature follows the table, PrintError has said that first (FollowingNote).
// `found` is what linetable::ScanResolve or linetable::FindModuleRecords gave.
template <class Found>
bool ModuleFoundOrReport(const std::string& exe, const std::optional<Found>& found, std::string_view name) {
  if (!found) {
    ReportNoTable(exe);
    return false;
  }
  if (found->followedBy) PrintError(crashinfo::FollowingNote(exe, *found->followedBy));
  if (!found->moduleIndex) PrintError(NoSuchModuleMessage(exe, found->modules, name));
  return found->moduleIndex.has_value();
}

// The line table appended to `exe`; nullopt once PrintError has said that it has none
// ("Demo.exe: has no line table (it does not end with the magic 0x0004C27B)", the magic
// written from linetable::kMagic, or what hides it). When a code signature follows the table,
// PrintError has said so. Throws what linetable::ReadLineTable throws.
std::optional<linetable::LineTable> ReadTableOrReport(const std::string& exe);

// The placing of addresses in the modules of `exe`'s table (module_places.h): `known` the names
// up to the module asked for, at `moduleIndex`; `bases` as --base gives them (each checked by
// ParseLoadBase). nullopt once PrintError has said that a base names no module of the table.
std::optional<crashinfo::ModulePlaces> PlacesOrReport(const std::string& exe, std::vector<std::string> known,
                                           std::size_t moduleIndex, const std::vector<std::string>& bases,
                                           crashinfo::AllModuleNames allNames);

}  // namespace quillhook
