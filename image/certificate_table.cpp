#include "image/certificate_table.h"

#include "image/header_fields.h"

namespace image {

namespace {

constexpr std::uint64_t kSecurityDirectory = 4;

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
  return ReadMappedOrNone(path, [](std::span<const unsigned char> bytes) { return FindCertificateTable(bytes); });
}

}  // namespace image
