// What `quillhook verify` found, as one value for every way it can end: the core's report
// (linetable/verify_line_table.h) or one of the errors that keep it from giving one (an
// executable that cannot be read, a map that cannot be used, a table too large to build). The
// command turns it into its exit code, its message and its JSON object; the fuzz target checks
// that every outcome gives one well-formed object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"
#include "linetable/verify_line_table.h"

namespace crashinfo {

// How a verify ended; its name (KindName) is the "kind" of the JSON object.
enum class VerifyKind {
  Fresh,          // fresh: one table, equal to what the maps give now
  NoTable,        // no-table; with report.followedBy when unknown data after a table hides it
  Stale,          // stale: the first difference is in report.difference
  MapsUnusable,   // maps-unusable: a map is missing, unreadable, not detailed or holds a bad value
  Damaged,        // damaged: the table does not decode
  TwoTables,      // two-tables: one table appended after another
  ExeUnreadable,  // exe-unreadable: EXE missing, a folder or device, or a read failed
  TableTooLarge,  // table-too-large: the maps would give a table too large for its size field
  OutOfMemory,    // out-of-memory
};

struct VerifyOutcome {
  VerifyKind kind = VerifyKind::NoTable;
  linetable::VerifyReport report;  // the core's account, for the kinds it gives
  std::string message;             // what went wrong, for the kinds that come from an error
  std::string file;                // the file the error names (EXE or a map); empty for none
  std::uint64_t line = 0;          // the map's line a bad value stands on (from 1); 0 for none
};

// Verifies EXE as linetable::VerifyLineTable does and turns the errors that keep it from a
// report into outcomes too; nothing it reads throws out of it.
VerifyOutcome VerifyExecutable(const std::string& exe, const std::vector<std::string>& dllProjects,
                               linetable::HostVersion version);

// "fresh", "no-table", ...: the outcome's name in the JSON object and in docs/commands.md.
std::string_view KindName(VerifyKind kind);

// 0 fresh; 2 a damaged table or two tables; 1 every other outcome.
int ExitCodeOf(VerifyKind kind);

// The message for people (without the "quillhook: " prefix), control characters of outside
// names escaped; for Fresh, the line of standard output.
std::string VerifyMessage(const std::string& exe, const VerifyOutcome& outcome);

// The outcome as one JSON object on one line, without the line break. When something follows the
// table (a code signature, or the unknown data that makes it no-table), its member "followedBy"
// says what and where (FollowingJson).
std::string VerifyJson(const std::string& exe, const VerifyOutcome& outcome);

}  // namespace crashinfo
