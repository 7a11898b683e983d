#include "linetable/verify_line_table.h"

#include "linetable/build_table.h"
#include "platform/byte_order.h"
#include "platform/files/mapped_file.h"

namespace linetable {

namespace {

template <class T>
const T* At(const std::vector<T>& items, std::size_t index) {
  return index < items.size() ? &items[index] : nullptr;
}

DifferenceSide SideOf(const ModuleRecord* module, const SectionRecord* section, const LineEntry* entry) {
  DifferenceSide side;
  if (module) side.module = module->name;
  if (section) side.unit = section->fileName;
  if (entry) side.entry = *entry;
  return side;
}

// The decoded table that `writer` holds.
LineTable Decoded(const TableWriter& writer) {
  const std::vector<unsigned char> bytes = writer.ToBytes();
  return *DecodeLineTable(bytes);
}

}  // namespace

std::optional<TableDifference> FirstDifference(const LineTable& table, const LineTable& built) {
  const std::size_t modules = std::max(table.modules.size(), built.modules.size());
  for (std::size_t m = 0; m < modules; ++m) {
    const ModuleRecord* ours = At(table.modules, m);
    const ModuleRecord* theirs = At(built.modules, m);
    if (!ours || !theirs || ours->name != theirs->name) {
      return TableDifference{m, std::nullopt, std::nullopt, SideOf(ours, nullptr, nullptr),
                             SideOf(theirs, nullptr, nullptr)};
    }
    const std::size_t sections = std::max(ours->sections.size(), theirs->sections.size());
    for (std::size_t s = 0; s < sections; ++s) {
      const SectionRecord* a = At(ours->sections, s);
      const SectionRecord* b = At(theirs->sections, s);
      if (!a || !b || a->fileName != b->fileName) {
        return TableDifference{m, s, std::nullopt, SideOf(ours, a, nullptr), SideOf(theirs, b, nullptr)};
      }
      const std::size_t entries = std::max(a->entries.size(), b->entries.size());
      for (std::size_t e = 0; e < entries; ++e) {
        const LineEntry* x = At(a->entries, e);
        const LineEntry* y = At(b->entries, e);
        if (!x || !y || x->line != y->line || x->address != y->address) {
          return TableDifference{m, s, e, SideOf(ours, a, x), SideOf(theirs, b, y)};
        }
      }
    }
  }
  return std::nullopt;
}

VerifyReport VerifyLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version) {
  VerifyReport report;
  const platform::MappedFile file = platform::MappedFile::Map(exePath);
  std::optional<LineTable> table;
  try {
    table = NamingFile(exePath, [&] { return DecodeLineTable(file.bytes()); });
  } catch (const TableError& e) {
    report.result = VerifyResult::Damaged;
    report.damage = e;
    return report;
  }
  if (!table) {
    report.result = VerifyResult::NoTable;
    return report;
  }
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
  report.difference = FirstDifference(*table, Decoded(writer));
  report.result = report.difference ? VerifyResult::Stale : VerifyResult::Fresh;
  return report;
}

}  // namespace linetable
