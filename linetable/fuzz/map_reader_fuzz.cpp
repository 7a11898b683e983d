// Map text through the parse the build uses. Whatever the map, the reader must stay inside the
// bytes, and a record it accepts must make a table that reads back with one entry per entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "linetable/line_table.h"
#include "linetable/module_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the host version; the rest is the map, in a buffer of exactly its size.
  const auto version = data[0] % 2 == 0 ? linetable::HostVersion::V5 : linetable::HostVersion::V3;
  const std::size_t length = size - 1;
  auto map = std::make_unique<char[]>(length);
  std::copy(data + 1, data + size, map.get());

  linetable::TableWriter writer;
  writer.StartTable();
  try {
    if (linetable::WriteModuleRecord({map.get(), length}, "fuzz.map", "fuzz.dpr", version, writer)) {
      if (writer.size() != linetable::kLeadingFillerSize) std::abort();  // a problem writes nothing
      return 0;
    }
  } catch (const platform::ConversionError&) {
    return 0;
  }
  writer.FinishTable();
  const auto table = linetable::DecodeLineTable(writer.ToBytes());  // a TableError here is a bug
  if (!table || table->modules.size() != 1) std::abort();
  return 0;
}
