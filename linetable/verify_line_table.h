// The check a build server makes before it ships an executable: does it carry exactly one line
// table, does that table decode, and are its records exactly what the append would build from
// the maps as they are now? The records are built in memory with the builder's own code
// (BuildLineTable), without the fillers, and compared with the executable's table one section
// at a time, decoded on both sides: the rule is the builder's, and the memory it takes is the
// records' (a small part of the map), never the whole table decoded or its fillers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linetable/line_table.h"

namespace linetable {

enum class VerifyResult {
  Fresh,         // one table, decodes cleanly, records equal to what the maps give now
  NoTable,       // no table at the end (or before a code signature): followedBy tells when one is hidden
  Stale,         // the records differ from the maps' (difference says where first)
  MapsUnusable,  // a map has a problem, so no table can be built to compare with (problem)
  Damaged,       // the table is present but does not decode (damage)
  TwoTables,     // another table ends right where this one begins (otherTableEnd)
};

// One side of a difference: what the table, or the maps, have at the place where they part.
struct DifferenceSide {
  std::optional<std::string> module;  // the module at that index; nullopt when there is none
  std::optional<std::string> unit;    // the section's source file; nullopt when there is none
  std::optional<LineEntry> entry;     // the entry at that index; nullopt when there is none
};

// Where the table and the maps first part: the module, section and entry indexes (from 0) and
// what each side has there. A section or entry index is nullopt when the sides part at a
// module's name or count (or at a section's), before any entry.
struct TableDifference {
  std::size_t moduleIndex = 0;
  std::optional<std::size_t> sectionIndex;
  std::optional<std::size_t> entryIndex;
  DifferenceSide table;
  DifferenceSide maps;
};

struct VerifyReport {
  VerifyResult result = VerifyResult::NoTable;
  std::optional<TableDifference> difference;  // when Stale
  std::optional<MapProblem> problem;          // when MapsUnusable
  std::optional<TableError> damage;           // the reader's account of it, when Damaged
  std::uint64_t otherTableEnd = 0;            // file offset where the earlier table ends, when TwoTables
  // What follows the table: a code signature (the table is read through it), or, with NoTable,
  // the unknown data that hides a table found near the end (table_end.h); nullopt for neither.
  std::optional<FollowingData> followedBy;
  std::vector<std::string> mapsRead;          // the maps compared with, in module order
};

// Verifies the table of `exePath` against the maps of it and of `dllProjects`, as
// AppendLineTable(exePath, dllProjects, version) would build it. Throws platform::FileOpenError
// or FileReadError when the executable cannot be opened or read, platform::ConversionError as
// the append does, TableTooLarge (table_writer.h), naming the maps, when they would give a table
// too large for its size field.
VerifyReport VerifyLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version);

}  // namespace linetable
