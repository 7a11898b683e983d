// Appended tables through the reader. Raw bytes rarely end with the magic and a table needs
// 84,992 bytes of leading filler, so most inputs are wrapped: the first byte chooses how.
//   0: the bytes as a whole file
//   1: filler + bytes + a trailer announcing exactly that size
//   2: filler + bytes, with the input's own last eight bytes as the trailer
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linetable/line_index.h"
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
  try {
    const auto table = linetable::DecodeLineTable(file);
    if (table && table->blockOffset + table->totalSize + 8 != file.size()) std::abort();
    if (table) linetable::Resolve(*table, 0x1000);
  } catch (const linetable::TableError& e) {
    if (e.offset() >= file.size()) std::abort();  // the offset must point into the file
  }
  return 0;
}
