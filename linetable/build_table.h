// The table as the builder lays it out from the maps, before anything is appended: shared by
// the append and by the check that an executable's table is what the maps give now.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "linetable/line_table.h"
#include "linetable/table_writer.h"

namespace linetable {

// Writes the whole table (leading filler, one module record per map, trailer) into `writer`
// from the maps of `exePath` and of `dllProjects`, in order, and adds each map read to
// `mapsRead`. Returns the first map's problem, if any (the writer then holds part of a table).
// Throws TableTooLarge, naming the maps, when the table would not fit its size field, and
// platform::ConversionError as AppendLineTable does.
std::optional<MapProblem> BuildLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                                         HostVersion version, TableWriter& writer,
                                         std::vector<std::string>& mapsRead);

}  // namespace linetable
