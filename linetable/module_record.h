// One module of a line table from its map: the map's line-number part, scanned, written as a
// module record.
#pragma once

#include <optional>
#include <string_view>

#include "linetable/line_table.h"
#include "linetable/table_writer.h"
#include "platform/files/block_reader.h"

namespace linetable {

// Scans the line-number part of `mapText` (a whole map file) and writes the module record named
// `moduleName` into `writer`. Returns nullopt when the record was written; otherwise the problem
// the map has, and the writer is left as it was. Throws platform::ConversionError, naming
// `mapName`, the map line and the field, when a line number or an address is not a number.
std::optional<MapProblem> WriteModuleRecord(std::string_view mapText, std::string_view mapName,
                                            std::string_view moduleName, HostVersion version,
                                            TableWriter& writer);

// As WriteModuleRecord, with the map (of `mapSize` bytes) read from `reader` a block at a time.
// True when the record was written; false at a problem with the map, and the writer is left as
// it was: WriteModuleRecord over the whole map tells which problem. FileReadError when the map
// cannot be read.
bool WriteModuleRecordInBlocks(platform::BlockReader& reader, std::uint64_t mapSize, std::string_view moduleName,
                               HostVersion version, TableWriter& writer);

}  // namespace linetable
