#include "linetable/verify_line_table.h"

#include <algorithm>
#include <span>

#include "linetable/build_table.h"
#include "linetable/table_cursor.h"
#include "linetable/table_end.h"
#include "linetable/table_pass.h"
#include "platform/byte_order.h"
#include "platform/files/mapped_file.h"

namespace linetable {

namespace {

// The module and section records of a table block, read one section at a time. The block of an
// executable's table has the fillers (`fillers`): the leading one, which the cursor given is
// already past, and one after each module; the records a TableWriter holds have none.
class RecordWalk {
 public:
  RecordWalk(std::span<const unsigned char> block, std::uint64_t base, Cursor table, bool fillers)
      : block_(block), base_(base), table_(table), records_(block, base, 0, 0), fillers_(fillers) {}

  // The next module's name into `name`; false after the last module.
  bool NextModule(std::string& name) {
    if (fillers_) table_.Skip(deltaCodes_ * kFillerPerDeltaCode, "module filler");
    deltaCodes_ = 0;
    if (table_.AtEnd()) return false;
    name = table_.Name("module name");
    const std::size_t sizeAt = table_.pos();
    const std::uint32_t size = table_.U32("module size");
    if (size > table_.left())
      table_.Fail(sizeAt, "module size of " + std::to_string(size) + " bytes, but only " +
                              std::to_string(table_.left()) + " bytes remain before the trailer");
    records_ = Cursor(block_, base_, table_.pos(), table_.pos() + size);
    table_.Skip(size, "section records");
    return true;
  }

  // The current module's next section, its entries decoded, into `section`; false after its last.
  bool NextSection(SectionRecord& section) {
    if (records_.AtEnd()) return false;
    section.entries.clear();
    deltaCodes_ += WalkSection(records_, section.fileName,
                               [&](const LineEntry& entry, std::uint32_t) { section.entries.push_back(entry); });
    return true;
  }

 private:
  std::span<const unsigned char> block_;
  std::uint64_t base_;
  Cursor table_;
  Cursor records_;
  bool fillers_;
  std::uint64_t deltaCodes_ = 0;
};

DifferenceSide SideOf(const std::string* module, const SectionRecord* section, const LineEntry* entry) {
  DifferenceSide side;
  if (module) side.module = *module;
  if (section) side.unit = section->fileName;
  if (entry) side.entry = *entry;
  return side;
}

// The first difference between two sections, both present and of the same name.
std::optional<TableDifference> SectionDifference(std::size_t m, std::size_t s, const std::string& module,
                                                 const SectionRecord& a, const SectionRecord& b) {
  const std::size_t entries = std::max(a.entries.size(), b.entries.size());
  for (std::size_t e = 0; e < entries; ++e) {
    const LineEntry* x = e < a.entries.size() ? &a.entries[e] : nullptr;
    const LineEntry* y = e < b.entries.size() ? &b.entries[e] : nullptr;
    if (!x || !y || x->line != y->line || x->address != y->address)
      return TableDifference{m, s, e, SideOf(&module, &a, x), SideOf(&module, &b, y)};
  }
  return std::nullopt;
}

// The first place where the records of `table` (the executable's) and `built` (the maps') part,
// or nullopt when they are equal: modules in order, their sections in order, their entries.
std::optional<TableDifference> FirstDifference(RecordWalk& table, RecordWalk& built) {
  std::string ours, theirs;
  SectionRecord a, b;
  for (std::size_t m = 0;; ++m) {
    const bool hasOurs = table.NextModule(ours);
    const bool hasTheirs = built.NextModule(theirs);
    if (!hasOurs && !hasTheirs) return std::nullopt;
    if (!hasOurs || !hasTheirs || ours != theirs) {
      return TableDifference{m, std::nullopt, std::nullopt, SideOf(hasOurs ? &ours : nullptr, nullptr, nullptr),
                             SideOf(hasTheirs ? &theirs : nullptr, nullptr, nullptr)};
    }
    for (std::size_t s = 0;; ++s) {
      const bool sectionOurs = table.NextSection(a);
      const bool sectionTheirs = built.NextSection(b);
      if (!sectionOurs && !sectionTheirs) break;
      if (!sectionOurs || !sectionTheirs || a.fileName != b.fileName) {
        return TableDifference{m, s, std::nullopt, SideOf(&ours, sectionOurs ? &a : nullptr, nullptr),
                               SideOf(&theirs, sectionTheirs ? &b : nullptr, nullptr)};
      }
      if (auto difference = SectionDifference(m, s, ours, a, b)) return difference;
    }
  }
}

}  // namespace

VerifyReport VerifyLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version) {
  VerifyReport report;
  const platform::MappedFile file = platform::MappedFile::Map(exePath);
  // One pass over the whole table checks it as the full reader does, decoding no entry and
  // reading no filler.
  std::optional<ModuleRecords> table;
  try {
    table = NamingFile(exePath, [&] { return FindModuleRecords(file.bytes(), {}); });
  } catch (const TableError& e) {
    report.result = VerifyResult::Damaged;
    report.damage = e;
    return report;
  }
  if (!table) {
    report.result = VerifyResult::NoTable;
    report.followedBy = FindHiddenTable(file.bytes());
    return report;
  }
  report.followedBy = table->followedBy;
  // A table appended to an executable that already had one: the runtime reads only the last.
  if (table->blockOffset >= 4 &&
      platform::LoadLittleEndian32(file.bytes().data() + table->blockOffset - 4) == kMagic) {
    report.result = VerifyResult::TwoTables;
    report.otherTableEnd = table->blockOffset;
    return report;
  }

  TableWriter writer;
  if (std::optional<MapProblem> problem = BuildLineTable(exePath, dllProjects, version, writer, report.mapsRead)) {
    report.result = VerifyResult::MapsUnusable;
    report.problem = std::move(problem);
    return report;
  }
  // The writer's records without the fillers, and without the trailer its FinishTable wrote.
  const std::span<const unsigned char> records = writer.Records().first(writer.Records().size() - kTrailerSize);
  RecordWalk ours(table->block, table->blockOffset, AfterLeadingFiller(table->block, table->blockOffset), true);
  RecordWalk theirs(records, 0, Cursor(records, 0, 0, records.size()), false);
  report.difference = NamingFile(exePath, [&] { return FirstDifference(ours, theirs); });
  report.result = report.difference ? VerifyResult::Stale : VerifyResult::Fresh;
  return report;
}

}  // namespace linetable
