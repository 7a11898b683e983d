// Where an executable's own code lies, read from its PE or ELF headers, so that an address
// outside it is not answered with the nearest line below (which would be the table's last
// entry). Addresses are compared the way the table holds them: for PE programs as offsets from
// the start of the code section (the map's segment 0001), for ELF programs as the absolute
// addresses the demo's maps carry.
//
// PE: "MZ", e_lfanew at 0x3C, "PE\0\0", the COFF header (section count at +6, optional header
// size at +20 from the signature), then 40-byte section headers; the code section is the first
// whose characteristics have IMAGE_SCN_CNT_CODE (0x20); its size is VirtualSize (SizeOfRawData
// when that is 0). ELF (little-endian, 32 or 64 bits): the program headers; the code is the span
// of the loadable segments (PT_LOAD) marked executable (PF_X).
// Every field is read with a bounds check; a header that does not fit gives no section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace linetable {

struct CodeSection {
  enum class Format { Pe, Elf };
  Format format = Format::Pe;
  std::uint64_t begin = 0;  // first address of the code, as the table counts addresses
  std::uint64_t end = 0;    // just past the last

  bool Contains(std::uint32_t address) const { return address >= begin && address < end; }
};

// The code section described by the headers at the start of `fileBytes`; nullopt when they are
// neither PE nor little-endian ELF, or do not fit the bytes, or name no code.
std::optional<CodeSection> DecodeCodeSection(std::span<const unsigned char> fileBytes);

// Same for the file at `path` (mapped, so only the header pages are read); nullopt also when
// it cannot be opened or mapped.
std::optional<CodeSection> ReadCodeSection(const std::string& path);

}  // namespace linetable
