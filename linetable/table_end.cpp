// Where a line table ends when a code signature or other data follows it (table_end.h).
#include "linetable/table_end.h"

#include <algorithm>

#include "image/certificate_table.h"
#include "image/header_fields.h"
#include "platform/byte_order.h"

namespace linetable {

namespace {

constexpr std::uint64_t kMostPadding = 7;  // the signing tool pads to a multiple of 8
constexpr std::size_t kTrailer = 8;

bool MagicAt(std::span<const unsigned char> bytes, std::uint64_t at) {
  return at <= bytes.size() && bytes.size() - at >= 4 &&
         platform::LoadLittleEndian32(bytes.data() + at) == kMagic;
}

}  // namespace

std::optional<TableEnd> FindTableEnd(std::span<const unsigned char> fileBytes) {
  if (fileBytes.size() < kTrailer) return std::nullopt;
  if (MagicAt(fileBytes, fileBytes.size() - 4)) return TableEnd{fileBytes.size() - kTrailer, std::nullopt};
  const std::optional<image::CertificateTable> signature = image::FindCertificateTable(fileBytes);
  if (!signature || signature->offset + signature->size != fileBytes.size()) return std::nullopt;
  // The padding is zero bytes; the magic's first byte is not, so at most one gap fits.
  for (std::uint64_t padding = 0; padding <= kMostPadding && padding + kTrailer <= signature->offset; ++padding) {
    const std::uint64_t tableEnd = signature->offset - padding;
    if (padding > 0 && fileBytes[tableEnd] != 0) break;
    if (MagicAt(fileBytes, tableEnd - 4)) {
      return TableEnd{tableEnd - kTrailer, FollowingData{FollowingData::Kind::CodeSignature, tableEnd,
                                                         signature->offset, signature->size}};
    }
  }
  return std::nullopt;
}

std::optional<FollowingData> FindHiddenTable(std::span<const unsigned char> fileBytes, std::uint64_t searched) {
  const std::uint64_t size = fileBytes.size();
  if (size < kTrailer + 1) return std::nullopt;
  // The magic's first byte, from the last place a trailer with a byte after it can have it.
  const std::uint64_t lowest = size - std::min(searched, size);
  for (std::uint64_t at = size - 5; at >= std::max<std::uint64_t>(lowest, 4); --at) {
    if (fileBytes[at] == (kMagic & 0xFF) && MagicAt(fileBytes, at)) {
      const std::uint64_t trailerAt = at - 4;
      const std::uint32_t totalSize = platform::LoadLittleEndian32(fileBytes.data() + trailerAt);
      if (totalSize >= kLeadingFillerSize && totalSize <= trailerAt) {
        return FollowingData{FollowingData::Kind::Unknown, at + 4, at + 4, size - (at + 4)};
      }
    }
  }
  return std::nullopt;
}

std::optional<FollowingData> ReadHiddenTable(const std::string& path) {
  return image::ReadMappedOrNone(path, [](std::span<const unsigned char> bytes) { return FindHiddenTable(bytes); });
}

}  // namespace linetable
