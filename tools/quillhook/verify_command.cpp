// quillhook verify: the post-build check of a build server. Exit 0 when EXE carries exactly one
// line table that decodes and whose records are what `append` would build from the maps now.
#include <iostream>

#include "linetable/verify_line_table.h"
#include "tools/quillhook/address.h"
#include "tools/quillhook/build_inputs.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/find_module.h"
#include "tools/quillhook/json_text.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {
namespace {

using linetable::VerifyResult;

std::string_view ResultName(VerifyResult result) {
  switch (result) {
    case VerifyResult::Fresh: return "fresh";
    case VerifyResult::NoTable: return "no-table";
    case VerifyResult::Stale: return "stale";
    case VerifyResult::MapsUnusable: return "maps-unusable";
    case VerifyResult::Damaged: return "damaged";
    case VerifyResult::TwoTables: return "two-tables";
  }
  return "";
}

int ExitCodeOf(VerifyResult result) {
  switch (result) {
    case VerifyResult::Fresh: return kExitSuccess;
    case VerifyResult::Damaged:
    case VerifyResult::TwoTables: return kExitTable;
    default: return kExitFailure;
  }
}

// What one side has where the two part, at the depth the difference is at.
std::string SideText(const linetable::TableDifference& d, const linetable::DifferenceSide& side) {
  if (d.entryIndex) {
    if (!side.entry) return "no entry";
    return "line " + std::to_string(side.entry->line) + " at " + Hex8(side.entry->address);
  }
  if (d.sectionIndex) return side.unit ? "unit " + EscapeControls(*side.unit) : "no unit";
  return side.module ? "module " + EscapeControls(*side.module) : "no module";
}

std::string DifferenceText(const linetable::TableDifference& d) {
  // Both sides agree on everything above the place where they part; the table side names it.
  std::string where = "module " + std::to_string(d.moduleIndex + 1);
  if (d.sectionIndex) where = "module " + EscapeControls(*d.table.module);
  if (d.entryIndex) where += ", unit " + EscapeControls(*d.table.unit) + ", entry " + std::to_string(*d.entryIndex + 1);
  else if (d.sectionIndex) where += ", unit " + std::to_string(*d.sectionIndex + 1);
  return where + ": the table has " + SideText(d, d.table) + ", the maps give " + SideText(d, d.maps);
}

std::string SideJson(const linetable::DifferenceSide& side) {
  std::string json = "{";
  const auto field = [&](const char* name, const std::string& value) {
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

void PrintJson(const std::string& exe, const linetable::VerifyReport& report) {
  std::cout << "{\"file\":" << JsonQuote(exe) << ",\"result\":\"" << ResultName(report.result) << "\",\"maps\":[";
  for (std::size_t i = 0; i < report.mapsRead.size(); ++i) std::cout << (i ? "," : "") << JsonQuote(report.mapsRead[i]);
  std::cout << "]";
  if (const auto& d = report.difference) {
    std::cout << ",\"difference\":{\"module\":" << d->moduleIndex;
    if (d->sectionIndex) std::cout << ",\"section\":" << *d->sectionIndex;
    if (d->entryIndex) std::cout << ",\"entry\":" << *d->entryIndex;
    std::cout << ",\"table\":" << SideJson(d->table) << ",\"maps\":" << SideJson(d->maps) << "}";
  }
  if (report.problem) std::cout << ",\"problem\":" << JsonQuote(linetable::DescribeLocation(*report.problem));
  if (report.result == VerifyResult::Damaged)
    std::cout << ",\"offset\":" << report.damage->offset() << ",\"damage\":" << JsonQuote(report.damage->Damage());
  if (report.result == VerifyResult::TwoTables) std::cout << ",\"otherTableEnd\":" << report.otherTableEnd;
  std::cout << "}\n";
}

void PrintText(const std::string& exe, const linetable::VerifyReport& report) {
  switch (report.result) {
    case VerifyResult::Fresh:
      std::cout << exe << ": the line table is what the maps give now (";
      for (std::size_t i = 0; i < report.mapsRead.size(); ++i) std::cout << (i ? ", " : "") << report.mapsRead[i];
      std::cout << ")\n";
      break;
    case VerifyResult::NoTable: PrintError(NoTableMessage(exe)); break;
    case VerifyResult::Stale:
      PrintError(exe + ": stale line table: " + DifferenceText(*report.difference));
      break;
    case VerifyResult::MapsUnusable:
      PrintError(exe + ": cannot build the table to compare with: " +
                 EscapeControls(linetable::DescribeLocation(*report.problem)));
      break;
    case VerifyResult::Damaged: PrintError(report.damage->what()); break;
    case VerifyResult::TwoTables:
      PrintError(exe + ": two line tables: another one ends at file offset " +
                 std::to_string(report.otherTableEnd) + ", where the last one begins");
      break;
  }
}

}  // namespace

int RunVerify(const VerifyOptions& options) {
  const linetable::VerifyReport report = linetable::VerifyLineTable(
      options.exe, options.inputs.dllProjects, *linetable::HostVersionOf(options.inputs.hostVersion));
  if (options.json) PrintJson(options.exe, report);
  else PrintText(options.exe, report);
  FinishStandardOutput();
  return ExitCodeOf(report.result);
}

}  // namespace quillhook
