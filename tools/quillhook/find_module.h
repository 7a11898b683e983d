// How dump, lookup and symbolize begin: the line table appended to the executable and, for
// lookup and symbolize, the module asked for in it. When there is none, they say so in the same
// words and leave the exit code to the command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/code_section.h"
#include "linetable/line_table.h"

namespace quillhook {

// "EXE: has no line table (it does not end with the magic 0x0004C27B)", the magic written from
// linetable::kMagic.
std::string NoTableMessage(const std::string& exe);

// "EXE: the line table has no module "NAME"; it has A, B" (control bytes escaped), or that it
// holds none when `names` is empty.
std::string NoSuchModuleMessage(std::string_view exe, const std::vector<std::string>& names, std::string_view name);

// The line table appended to `exe`; nullopt once PrintError has said that it has none
// ("Demo.exe: has no line table (it does not end with the magic 0x0004C27B)", the magic
// written from linetable::kMagic). Throws what linetable::ReadLineTable throws.
std::optional<linetable::LineTable> ReadTableOrReport(const std::string& exe);

// One module of the line table of an executable.
struct TableModule {
  linetable::LineTable table;
  std::size_t index = 0;  // of the module in table.modules

  const linetable::ModuleRecord& module() const { return table.modules[index]; }
};

// The code section of the program file of `found`'s module, when that file can be found and its
// headers read: `exe` itself for the first module; for a DLL project's module (Tools.dpr) the
// file beside `exe` with the name's last three characters replaced by "dll" (Tools.dll).
// nullopt otherwise: then an address is answered with the nearest line below, as before.
std::optional<linetable::CodeSection> CodeSectionOf(const std::string& exe, const TableModule& found);
// Same for module `index` of the table, named `name`.
std::optional<linetable::CodeSection> CodeSectionOf(const std::string& exe, std::size_t index, const std::string& name);

// The module `name` (without regard to ASCII letter case; the executable's own when empty) of
// the line table appended to `exe`; nullopt once PrintError has said why there is none: no
// table, or no such module (with the names the table has, control bytes escaped). Throws what
// linetable::ReadLineTable throws.
std::optional<TableModule> FindModuleOrReport(const std::string& exe, std::string_view name);

}  // namespace quillhook
