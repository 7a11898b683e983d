// libFuzzer target for the search for what follows a line table: the certificate table of a
// signed PE file, the table before it, a table hidden by other data near the end, and the whole
// reader on the same bytes. A table needs 84,992 bytes of leading filler, so the first byte
// chooses how the input is laid out:
//   0: the bytes as a whole file
//   1: the first 512 bytes (the headers), then the filler's zero bytes, then the rest
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "image/certificate_table.h"
#include "linetable/line_table.h"
#include "linetable/table_end.h"

namespace {

constexpr std::size_t kHeaders = 512;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool MagicAt(const std::vector<unsigned char>& file, std::uint64_t at) {
  return at + 4 <= file.size() && file[at] == 0x7B && file[at + 1] == 0xC2 && file[at + 2] == 0x04 && file[at + 3] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<unsigned char> file(data + 1, data + size);
  if (data[0] % 2 == 1) {
    const std::size_t headers = std::min(kHeaders, file.size());
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(headers), linetable::kLeadingFillerSize, 0);
  }
  const std::span<const unsigned char> bytes(file);

  if (const auto certificates = image::FindCertificateTable(bytes)) {
    Check(certificates->size > 0 && certificates->offset <= file.size() &&
          certificates->size <= file.size() - certificates->offset);
  }
  const auto end = linetable::FindTableEnd(bytes);
  if (end) {
    Check(end->trailerAt + 8 <= file.size() && MagicAt(file, end->trailerAt + 4));
    if (const auto& following = end->followedBy) {
      Check(following->kind == linetable::FollowingData::Kind::CodeSignature);
      Check(following->tableEnd == end->trailerAt + 8 && following->offset >= following->tableEnd &&
            following->offset - following->tableEnd <= 7 && following->offset + following->size == file.size());
      Check(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(following->tableEnd),
                        file.begin() + static_cast<std::ptrdiff_t>(following->offset), [](unsigned char b) { return b == 0; }));
    } else {
      Check(end->trailerAt + 8 == file.size());
    }
  }
  for (const std::uint64_t searched : {std::uint64_t{64}, linetable::kHiddenTableSearch}) {
    if (const auto hidden = linetable::FindHiddenTable(bytes, searched)) {
      Check(hidden->kind == linetable::FollowingData::Kind::Unknown && hidden->offset == hidden->tableEnd);
      Check(hidden->tableEnd < file.size() && hidden->size == file.size() - hidden->tableEnd);
      Check(MagicAt(file, hidden->tableEnd - 4) && file.size() - (hidden->tableEnd - 4) <= searched);
    }
  }
  // The reader finds the same table, and damage only inside the file.
  try {
    const auto table = linetable::DecodeLineTable(bytes);
    Check(table.has_value() == end.has_value());
    if (table) {
      Check(table->followedBy == end->followedBy);
      Check(table->blockOffset + table->totalSize == end->trailerAt);
    }
  } catch (const linetable::TableError& e) {
    Check(end.has_value() && e.offset() < file.size());
  }
  return 0;
}
