// Executable headers written field by field, for the tests of the code-section reader and of
// the commands that use it: a PE program with given sections, an ELF program with given
// program headers.
#pragma once

#include <cstdint>
#include <vector>

namespace linetable::test {

struct PeSection {
  std::uint32_t flags;  // characteristics: 0x60000020 code, 0xC0000040 data
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
};

// "MZ", e_lfanew = 0x80, "PE\0\0", a COFF header, an optional header of 0xE0 zero bytes, then
// the section headers; nothing after them.
std::vector<unsigned char> MakePe(const std::vector<PeSection>& sections);

struct ElfSegment {
  std::uint32_t type;   // 1 PT_LOAD
  std::uint32_t flags;  // 1 PF_X, 2 PF_W, 4 PF_R
  std::uint64_t vaddr;
  std::uint64_t memsz;
};

// An ELF header of class 64 (`wide`) or 32, little-endian, its program headers right after it.
std::vector<unsigned char> MakeElf(bool wide, const std::vector<ElfSegment>& segments);

inline constexpr std::uint32_t kPeCode = 0x60000020, kPeData = 0xC0000040;

}  // namespace linetable::test
