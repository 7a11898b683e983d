// Where a line table ends when a code signature or other data follows it (table_end.h).
#include "linetable/table_end.h"

#include <algorithm>

#include "linetable/header_fields.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/files/mapped_file.h"

namespace linetable {

namespace {

constexpr std::uint64_t kSecurityDirectory = 4;
constexpr std::uint64_t kMostPadding = 7;  // the signing tool pads to a multiple of 8
constexpr std::size_t kTrailer = 8;

bool MagicAt(std::span<const unsigned char> bytes, std::uint64_t at) {
  return at <= bytes.size() && bytes.size() - at >= 4 &&
         platform::LoadLittleEndian32(bytes.data() + at) == kMagic;
}

template <class Read>
auto MappedOrNone(const std::string& path, Read read) -> decltype(read(std::span<const unsigned char>{})) {
  try {
    const platform::MappedFile file = platform::MappedFile::Map(path);
    return read(file.bytes());
  } catch (const platform::FileError&) {
    return std::nullopt;  // nothing readable, so nothing to tell about it
  }
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(std::span<const unsigned char> fileBytes) {
  const Fields f(fileBytes);
  const std::optional<PeHeaders> pe = FindPeHeaders(f);
  if (!pe) return std::nullopt;
  // PE32 (magic 0x10B) has NumberOfRvaAndSizes at +92 and the data directories from +96; PE32+
  // (0x20B) 16 bytes further on, as its ImageBase and stack and heap sizes are 8 bytes wide.
  const auto magic = f.Le(pe->optional, 2);
  if (magic != 0x10B && magic != 0x20B) return std::nullopt;
  const std::uint64_t wide = *magic == 0x20B ? 16 : 0;
  const std::uint64_t entry = pe->optional + 96 + wide + 8 * kSecurityDirectory;
  // Fields past the optional header's stated size are not its own.
  if (entry + 8 > pe->optional + pe->optionalSize) return std::nullopt;
  const auto directories = f.Le(pe->optional + 92 + wide, 4);
  const auto offset = f.Le(entry, 4);
  const auto size = f.Le(entry + 4, 4);
  if (!directories || *directories <= kSecurityDirectory || !offset || !size || *size == 0) return std::nullopt;
  const std::uint64_t headersEnd = pe->SectionTable() + pe->sections * kPeSectionHeader;
  if (*offset < headersEnd || *offset > f.size() || *size > f.size() - *offset) return std::nullopt;
  return CertificateTable{*offset, *size};
}

std::optional<CertificateTable> ReadCertificateTable(const std::string& path) {
  return MappedOrNone(path, [](std::span<const unsigned char> bytes) { return FindCertificateTable(bytes); });
}

std::optional<TableEnd> FindTableEnd(std::span<const unsigned char> fileBytes) {
  if (fileBytes.size() < kTrailer) return std::nullopt;
  if (MagicAt(fileBytes, fileBytes.size() - 4)) return TableEnd{fileBytes.size() - kTrailer, std::nullopt};
  const std::optional<CertificateTable> signature = FindCertificateTable(fileBytes);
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
  return MappedOrNone(path, [](std::span<const unsigned char> bytes) { return FindHiddenTable(bytes); });
}

}  // namespace linetable
