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
// Beside the code, where it lies in the loaded image, for addresses given relative to the load
// address (an RVA, as Windows' event log and debuggers write "Tools.dll+0x1a2b4"): PE, the
// section's VirtualAddress and the optional header's ImageBase and SizeOfImage (PE32 or PE32+),
// with the COFF header's Machine and TimeDateStamp; ELF, the lowest loadable address as the base.
// Every field is read with a bounds check; a header that does not fit gives no section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace image {

struct CodeSection {
  enum class Format { Pe, Elf };
  Format format = Format::Pe;
  std::uint64_t begin = 0;  // first address of the code, as the table counts addresses
  std::uint64_t end = 0;    // just past the last

  // The image around it: the code's first byte lies `rva` bytes past the load address.
  std::uint64_t rva = 0;
  std::uint64_t imageBase = 0;      // PE: ImageBase (0 when the optional header is neither PE32 nor PE32+);
                                    // ELF: the lowest address of a loadable segment
  std::uint64_t imageSize = 0;      // PE: SizeOfImage; ELF: from the base to the end of the last segment
  std::uint32_t timeDateStamp = 0;  // PE: the COFF header's; ELF: 0
  std::uint16_t machine = 0;        // PE: the COFF header's Machine (0x14C i386, 0x8664 x86-64); ELF: e_machine

  bool Contains(std::uint32_t address) const { return address >= begin && address < end; }
  // The table's address of the code byte `offset` bytes past the load address; nullopt when
  // that byte is not in the code.
  std::optional<std::uint32_t> FromRva(std::uint64_t offset) const {
    if (offset < rva || offset - rva >= end - begin) return std::nullopt;
    const std::uint64_t address = begin + (offset - rva);
    if (address > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(address);
  }
  // How far the image reaches from its load address: SizeOfImage, or, where the headers give
  // none, to the end of the code.
  std::uint64_t ImageExtent() const { return imageSize != 0 ? imageSize : rva + (end - begin); }
  // The RVA of the table's `address` (one the code contains).
  std::uint64_t ToRva(std::uint32_t address) const { return rva + (address - begin); }
};

// The code section described by the headers at the start of `fileBytes`; nullopt when they are
// neither PE nor little-endian ELF, or do not fit the bytes, or name no code.
std::optional<CodeSection> DecodeCodeSection(std::span<const unsigned char> fileBytes);

// Same for the file at `path` (mapped, so only the header pages are read); nullopt also when
// it cannot be opened or mapped.
std::optional<CodeSection> ReadCodeSection(const std::string& path);

}  // namespace image
