// The PE certificate table: where a code signature (Authenticode) lies in a signed file. Data
// directory entry 4 ("security") of the optional header locates it by FILE OFFSET (not by RVA)
// and size; signing appends it to the file, after padding the file with zero bytes to a multiple
// of 8. Every header field is read with a bounds check (header_fields.h): a certificate table
// outside the file, overlapping the headers or with a size that wraps is no certificate table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace image {

// The PE certificate table as data directory entry 4 gives it: a file offset and a size.
struct CertificateTable {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool operator==(const CertificateTable&) const = default;
};

// The certificate table of the PE file `fileBytes`; nullopt when they are no PE file (PE32 or
// PE32+), have fewer than five data directories, or entry 4 is empty (size 0), does not lie
// wholly inside the file or starts inside the headers (before the end of the section table).
std::optional<CertificateTable> FindCertificateTable(std::span<const unsigned char> fileBytes);

// Same for the file at `path` (mapped, so only its header pages are read); nullopt also when it
// cannot be opened or mapped.
std::optional<CertificateTable> ReadCertificateTable(const std::string& path);

}  // namespace image
