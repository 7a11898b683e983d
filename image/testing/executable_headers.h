// Executable headers written field by field, for the tests of the code-section reader and of
// the commands that use it: a PE program with given sections, an ELF program with given
// program headers.
#pragma once

#include <cstdint>
#include <vector>

namespace image::test {

struct PeSection {
  std::uint32_t flags;  // characteristics: 0x60000020 code, 0xC0000040 data
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
};

// What the headers say of the image as a whole.
struct PeImage {
  bool wide = false;  // PE32+ (x86-64) rather than PE32 (i386)
  std::uint64_t imageBase = 0x400000;
  std::uint32_t timeDateStamp = 0x5F3E2A10;
  std::uint32_t dataDirectories = 16;  // NumberOfRvaAndSizes, as linkers write it
  // Data directory entry 4, the certificate table of a signature: a file offset and a size.
  std::uint32_t certificateOffset = 0;
  std::uint32_t certificateSize = 0;
};

// "MZ", e_lfanew = 0x80, "PE\0\0", a COFF header, an optional header (PE32 of 0xE0 bytes, PE32+
// of 0xF0) with its magic, ImageBase, SizeOfImage, NumberOfRvaAndSizes and the certificate
// table's entry, the rest zero, then the section headers,
// the section at index i at virtual address 0x1000 * (i + 1); nothing after them.
std::vector<unsigned char> MakePe(const std::vector<PeSection>& sections, const PeImage& image = {});

// SizeOfImage as MakePe writes it: past the last section, rounded up to 0x1000.
std::uint32_t PeImageSize(const std::vector<PeSection>& sections);

struct ElfSegment {
  std::uint32_t type;   // 1 PT_LOAD
  std::uint32_t flags;  // 1 PF_X, 2 PF_W, 4 PF_R
  std::uint64_t vaddr;
  std::uint64_t memsz;
};

// An ELF header of class 64 (`wide`) or 32, little-endian, its program headers right after it.
std::vector<unsigned char> MakeElf(bool wide, const std::vector<ElfSegment>& segments);

inline constexpr std::uint16_t kElfMachine = 62;  // EM_X86_64, as MakeElf writes it
inline constexpr std::uint32_t kPeCode = 0x60000020, kPeData = 0xC0000040;

}  // namespace image::test
