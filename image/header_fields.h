// Bounds-checked reading of executable headers, shared by the readers of PE and ELF headers
// (code_section.cpp, certificate_table.cpp): little-endian fields each read only when it lies
// wholly inside the bytes, where a PE file's headers begin, and a file's headers read from its
// mapping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files/mapped_file.h"

namespace image {

// Little-endian fields of `bytes`, each read only when it lies wholly inside them.
class Fields {
 public:
  explicit Fields(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::uint64_t size() const { return bytes_.size(); }

  std::optional<std::uint64_t> Le(std::uint64_t pos, std::size_t width) const {
    if (pos > bytes_.size() || width > bytes_.size() - pos) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes_[static_cast<std::size_t>(pos) + i];
    return value;
  }
  bool Has(std::uint64_t pos, std::string_view text) const {
    if (pos > bytes_.size() || text.size() > bytes_.size() - pos) return false;
    return std::equal(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
  }

 private:
  std::span<const unsigned char> bytes_;
};

// Where a PE file's headers lie: "MZ", e_lfanew at 0x3C, "PE\0\0" there, the COFF header after
// it (section count at +6, optional header size at +20), the optional header, then the section
// headers of 40 bytes each.
struct PeHeaders {
  std::uint64_t signature = 0;     // of "PE\0\0"
  std::uint64_t sections = 0;      // their count
  std::uint64_t optional = 0;      // where the optional header starts
  std::uint64_t optionalSize = 0;  // its size, as the COFF header states it
  std::uint64_t SectionTable() const { return optional + optionalSize; }
};

inline constexpr std::size_t kPeSectionHeader = 40;

// The PE headers of the bytes `f` reads; nullopt when they do not start with "MZ" or the
// signature and the COFF header do not fit.
inline std::optional<PeHeaders> FindPeHeaders(const Fields& f) {
  if (!f.Has(0, "MZ")) return std::nullopt;
  const auto peAt = f.Le(0x3C, 4);
  if (!peAt || !f.Has(*peAt, std::string_view("PE\0\0", 4))) return std::nullopt;
  const auto sections = f.Le(*peAt + 6, 2);
  const auto optionalSize = f.Le(*peAt + 20, 2);
  if (!sections || !optionalSize) return std::nullopt;
  return PeHeaders{*peAt, *sections, *peAt + 24, *optionalSize};
}

// What `read` finds in the bytes of the file at `path`, mapped, so that only the pages it looks
// at are read; nullopt when the file cannot be opened or mapped (nothing readable, so nothing to
// tell about it).
template <class Read>
auto ReadMappedOrNone(const std::string& path, Read read) -> decltype(read(std::span<const unsigned char>{})) {
  try {
    const platform::MappedFile file = platform::MappedFile::Map(path);
    return read(file.bytes());
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

}  // namespace image
