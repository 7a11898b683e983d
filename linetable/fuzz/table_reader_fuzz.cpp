// Appended tables through the readers (the whole table, and one module's records found, scanned
// and indexed). Raw bytes rarely end with the magic and a table needs
// 84,992 bytes of leading filler, so most inputs are wrapped: the first byte chooses how.
//   0: the bytes as a whole file
//   1: filler + bytes + a trailer announcing exactly that size
//   2: filler + bytes, with the input's own last eight bytes as the trailer
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "linetable/line_index.h"
#include "linetable/table_pass.h"
#include "linetable/line_table.h"

namespace {
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  std::vector<unsigned char> file;
  if (mode == 0) {
    file.assign(data + 1, data + size);
  } else {
    file.assign(linetable::kLeadingFillerSize, 0);
    file.insert(file.end(), data + 1, data + size);
    if (mode == 1) {
      PutU32(file, static_cast<std::uint32_t>(file.size()));
      PutU32(file, linetable::kMagic);
    }
  }
  // The whole reader, and the walk that finds a module's records without reading them, with the
  // scan and the index that read those records after it. The latter read only part of the table:
  // they must agree with the whole reader on whether there is a table, find damage only where it
  // finds the first, and, where it finds none, give its answers.
  std::optional<std::uint64_t> damagedAt;
  std::optional<linetable::LineTable> table;
  try {
    table = linetable::DecodeLineTable(file);
    // The table ends the file, or the code signature after it begins within 7 bytes of its end.
    const std::uint64_t end = table && table->followedBy ? table->followedBy->tableEnd : file.size();
    if (table && table->blockOffset + table->totalSize + 8 != end) std::abort();
  } catch (const linetable::TableError& e) {
    if (e.offset() >= file.size()) std::abort();  // the offset must point into the file
    damagedAt = e.offset();
  }
  try {
    const auto records = linetable::FindModuleRecords(file, "");
    if (!damagedAt && records.has_value() != table.has_value()) std::abort();
    if (!records || !records->moduleIndex) return 0;
    for (const std::uint32_t address : {0u, 0x1000u, 0xFFFFFFFFu}) {
      const auto scanned = linetable::ScanModule(*records, {&address, 1}).at(0);
      if (damagedAt) continue;
      const auto expected = linetable::Resolve(*table, address);
      if (expected.has_value() != scanned.has_value()) std::abort();
      if (expected && (scanned->fileName != expected->fileName || scanned->line != expected->line)) std::abort();
    }
    const linetable::ModuleIndex index(*records);
    if (damagedAt) return 0;
    for (const std::uint32_t address : {0u, 0x1000u, 0xFFFFFFFFu}) {
      if (linetable::Resolve(*table, address) != index.Resolve(address)) std::abort();
    }
  } catch (const linetable::TableError& e) {
    if (damagedAt != e.offset()) std::abort();
  }
  return 0;
}
