// Reads the line-number part of a linker map and turns it into one module record.
//
// The part starts at the first "Line numbers for " of the map and ends at the end marker of the
// host version. Every line ends in CR LF; empty lines may stand anywhere. A section header
//   Line numbers for Unit1(C:\Src\Unit1.pas) segment .text
// is followed by one empty line and then entries lines, each holding whole 20-character entries:
//   "    28 0001:00044F24" = line number (6, right-aligned), blank, segment, ":", offset (8 hex).
// A line is an entries line when its character 11 is ":".
#pragma once

#include <optional>
#include <string_view>

#include "linetable/line_table.h"
#include "linetable/table_writer.h"

namespace linetable {

// Reads the line-number part of `mapText` (a whole map file; nothing beyond it is read) and
// writes the module record named `moduleName` into `writer`. Returns nullopt when the record
// was written; otherwise the warning code the map earns, and the writer is left as it was:
// kWarnNotDetailed when there is no "Line numbers for ", kWarnCorrupted when no end marker
// follows it or the part does not follow the layout above.
// Throws platform::ConversionError, naming `mapName`, the map line and the field, when a line
// number or an address is not a number.
std::optional<int> ReadModuleRecord(std::string_view mapText, std::string_view mapName,
                                    std::string_view moduleName, HostVersion version,
                                    TableWriter& writer);

}  // namespace linetable
