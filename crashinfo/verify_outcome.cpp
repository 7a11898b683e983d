/*
 * Runs the comparison of an executable's line table with its maps and turns either its report or a
 * caught exception into one VerifyOutcome, which is then rendered as an exit code, a message or a
 * JSON object. The renderings read nothing but that outcome and the executable's name. The kind
 * decides which optional parts of the report they dereference, so kind and report must be set
 * together, as VerifyExecutable does.
 */
#include "crashinfo/verify_outcome.h"

#include <new>

#include "linetable/table_writer.h"
#include "platform/errors.h"
#include "crashinfo/address.h"
#include "crashinfo/json_text.h"
#include "crashinfo/no_table_message.h"

namespace crashinfo {
namespace {

using linetable::VerifyResult;

// There is no default case, so a compiler can warn when a new result is not mapped; the return
// after the switch only serves a value outside the enumerators.
VerifyKind KindOf(VerifyResult result) {
  switch (result) {
    case VerifyResult::Fresh: return VerifyKind::Fresh;
    case VerifyResult::NoTable: return VerifyKind::NoTable;
    case VerifyResult::Stale: return VerifyKind::Stale;
    case VerifyResult::MapsUnusable: return VerifyKind::MapsUnusable;
    case VerifyResult::Damaged: return VerifyKind::Damaged;
    case VerifyResult::TwoTables: return VerifyKind::TwoTables;
  }
  return VerifyKind::NoTable;
}

// The report stays as default-constructed, so for these outcomes the renderings have to take their
// text from message.
VerifyOutcome ErrorOutcome(VerifyKind kind, const std::exception& e, std::string file = {}, std::uint64_t line = 0) {
  VerifyOutcome outcome;
  outcome.kind = kind;
  outcome.message = e.what();
  outcome.file = std::move(file);
  outcome.line = line;
  return outcome;
}

// What one side has where the two part, at the depth the difference is at.
std::string SideText(const linetable::TableDifference& d, const linetable::DifferenceSide& side) {
  // The deepest index is tested first, because an entry difference also lies in a unit and a
  // module. A side without the item is one whose list ended sooner: if the table has three entries
  // and the maps give four, the table side reads "no entry".
  if (d.entryIndex) {
    if (!side.entry) return "no entry";
    return "line " + std::to_string(side.entry->line) + " at " + Hex8(side.entry->address);
  }
  if (d.sectionIndex) return side.unit ? "unit " + EscapeControls(*side.unit) : "no unit";
  return side.module ? "module " + EscapeControls(*side.module) : "no module";
}

// Indexes count from 0 and are shown from 1. With moduleIndex 0 and sectionIndex 1 the place reads
// "module Demo.dpr, unit 2" if the table's module has that name; with moduleIndex 0 alone it is
// "module 1".
std::string DifferenceText(const linetable::TableDifference& d) {
  // Both sides agree on everything above the place where they part; the table side names it.
  std::string where = "module " + std::to_string(d.moduleIndex + 1);
  // A level is named only when the difference lies below it, so the table side must hold the
  // module name whenever sectionIndex is set, and the unit name whenever entryIndex is.
  if (d.sectionIndex) where = "module " + EscapeControls(*d.table.module);
  if (d.entryIndex) where += ", unit " + EscapeControls(*d.table.unit) + ", entry " + std::to_string(*d.entryIndex + 1);
  else if (d.sectionIndex) where += ", unit " + std::to_string(*d.sectionIndex + 1);
  return where + ": the table has " + SideText(d, d.table) + ", the maps give " + SideText(d, d.maps);
}

std::string SideJson(const linetable::DifferenceSide& side) {
  std::string json = "{";
  const auto field = [&](const char* name, const std::string& value) {
    // A length above 1 means that something follows the opening brace, so a comma is due. The
    // value is inserted as it stands: strings must come quoted already.
    json += (json.size() > 1 ? "," : "") + std::string("\"") + name + "\":" + value;
  };
  if (side.module) field("module", JsonQuote(*side.module));
  if (side.unit) field("unit", JsonQuote(*side.unit));
  if (side.entry) {
    field("line", std::to_string(side.entry->line));
    field("address", std::to_string(side.entry->address));
  }
  return json + "}";
}

}  // namespace

VerifyOutcome VerifyExecutable(const std::string& exe, const std::vector<std::string>& dllProjects,
                               linetable::HostVersion version) {
  // A FileError is sorted by comparing its path with exe as text, so the executable counts as
  // unreadable only when the error carries the same spelling that was passed in; any other path is
  // taken for a map.
  try {
    VerifyOutcome outcome;
    outcome.report = linetable::VerifyLineTable(exe, dllProjects, version);
    outcome.kind = KindOf(outcome.report.result);
    // Only the place is copied out here; message stays empty, and the renderings describe the
    // problem from the report.
    if (outcome.report.problem) {
      outcome.file = outcome.report.problem->map;
      outcome.line = outcome.report.problem->line;
    }
    return outcome;
  } catch (const platform::ConversionError& e) {
    // A value in a map that is not one (an address that is not hexadecimal).
    return ErrorOutcome(VerifyKind::MapsUnusable, e, e.file(), e.line());
  } catch (const platform::FileError& e) {
    // The executable, or a map that failed while it was read.
    return ErrorOutcome(e.path() == exe ? VerifyKind::ExeUnreadable : VerifyKind::MapsUnusable, e, e.path());
  } catch (const linetable::TableTooLarge& e) {
    return ErrorOutcome(VerifyKind::TableTooLarge, e, e.moduleMap());
  } catch (const std::bad_alloc& e) {
    // Built by hand rather than through ErrorOutcome, since the text of a bad_alloc would not name
    // the executable.
    VerifyOutcome outcome;
    outcome.kind = VerifyKind::OutOfMemory;
    outcome.message = exe + ": out of memory";
    return outcome;
  }
}

// These names are output that other programs read, and the fuzz target compares them with the
// "kind" of the JSON object; renaming one changes the command's interface.
std::string_view KindName(VerifyKind kind) {
  switch (kind) {
    case VerifyKind::Fresh: return "fresh";
    case VerifyKind::NoTable: return "no-table";
    case VerifyKind::Stale: return "stale";
    case VerifyKind::MapsUnusable: return "maps-unusable";
    case VerifyKind::Damaged: return "damaged";
    case VerifyKind::TwoTables: return "two-tables";
    case VerifyKind::ExeUnreadable: return "exe-unreadable";
    case VerifyKind::TableTooLarge: return "table-too-large";
    case VerifyKind::OutOfMemory: return "out-of-memory";
  }
  return "";
}

// A kind added later falls under the default and exits with 1 without a compiler warning.
int ExitCodeOf(VerifyKind kind) {
  switch (kind) {
    case VerifyKind::Fresh: return 0;
    case VerifyKind::Damaged:
    case VerifyKind::TwoTables: return 2;
    default: return 1;
  }
}

std::string VerifyMessage(const std::string& exe, const VerifyOutcome& outcome) {
  const linetable::VerifyReport& report = outcome.report;
  switch (outcome.kind) {
    case VerifyKind::Fresh: {
      std::string text = exe + ": the line table is what the maps give now (";
      for (std::size_t i = 0; i < report.mapsRead.size(); ++i) text += (i ? ", " : "") + report.mapsRead[i];
      return EscapeControls(text + ")");
    }
    case VerifyKind::NoTable: return EscapeControls(NoTableMessage(exe, report.followedBy));
    // DifferenceText escapes the names it puts in, so only exe is escaped here. KindOf is the sole
    // source of Stale, which means the report came from the verifier and must carry a difference.
    case VerifyKind::Stale: return EscapeControls(exe) + ": stale line table: " + DifferenceText(*report.difference);
    case VerifyKind::MapsUnusable:
      // This kind has two sources: a report with a problem, or an exception whose text is in
      // message.
      return EscapeControls(exe + ": cannot build the table to compare with: " +
                            (report.problem ? linetable::DescribeLocation(*report.problem) : outcome.message));
    case VerifyKind::Damaged: return EscapeControls(report.damage->what());
    case VerifyKind::TwoTables:
      return EscapeControls(exe) + ": two line tables: another one ends at file offset " +
             std::to_string(report.otherTableEnd) + ", where the last one begins";
    case VerifyKind::ExeUnreadable:
    case VerifyKind::TableTooLarge:
    case VerifyKind::OutOfMemory: return EscapeControls(outcome.message);
  }
  return "";
}

// Most members appear when their data is present, whatever the kind; "maps" is always written, as
// an empty array when no map is listed.
std::string VerifyJson(const std::string& exe, const VerifyOutcome& outcome) {
  const linetable::VerifyReport& report = outcome.report;
  // "result" is the name the first tools read; "kind" the one every outcome has. Same value.
  const std::string kind = JsonQuote(KindName(outcome.kind));
  std::string json = "{\"file\":" + JsonQuote(exe) + ",\"kind\":" + kind + ",\"result\":" + kind + ",\"maps\":[";
  for (std::size_t i = 0; i < report.mapsRead.size(); ++i) json += (i ? "," : "") + JsonQuote(report.mapsRead[i]);
  json += "]";
  if (const auto& d = report.difference) {
    // Indexes stay zero-based here, unlike in the message: its "module 1" is "module":0 in the
    // object.
    json += ",\"difference\":{\"module\":" + std::to_string(d->moduleIndex);
    if (d->sectionIndex) json += ",\"section\":" + std::to_string(*d->sectionIndex);
    if (d->entryIndex) json += ",\"entry\":" + std::to_string(*d->entryIndex);
    json += ",\"table\":" + SideJson(d->table) + ",\"maps\":" + SideJson(d->maps) + "}";
  }
  if (report.problem) json += ",\"problem\":" + JsonQuote(linetable::DescribeLocation(*report.problem));
  else if (!outcome.message.empty()) json += ",\"problem\":" + JsonQuote(outcome.message);
  if (!outcome.file.empty()) json += ",\"problemFile\":" + JsonQuote(outcome.file);
  if (outcome.line != 0) json += ",\"problemLine\":" + std::to_string(outcome.line);
  // The kind is the condition here because damage is dereferenced without a test of its own.
  if (outcome.kind == VerifyKind::Damaged)
    json += ",\"offset\":" + std::to_string(report.damage->offset()) + ",\"damage\":" + JsonQuote(report.damage->Damage());
  // otherTableEnd is a plain number with no empty state, so only the kind tells whether it means
  // anything.
  if (outcome.kind == VerifyKind::TwoTables) json += ",\"otherTableEnd\":" + std::to_string(report.otherTableEnd);
  if (report.followedBy) json += ",\"followedBy\":" + FollowingJson(*report.followedBy);
  return json + "}";
}

}  // namespace crashinfo
