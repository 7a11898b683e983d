// Reading little-endian fields of binary data (the line table, registry DWORDs) byte by byte,
// so that neither the host's byte order nor the field's alignment matters.
#pragma once

#include <cstdint>

namespace platform {

// The 32-bit unsigned number in the four bytes at `p`, least significant first.
constexpr std::uint32_t LoadLittleEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The 64-bit unsigned number in the eight bytes at `p`, least significant first.
constexpr std::uint64_t LoadLittleEndian64(const unsigned char* p) {
  return std::uint64_t{LoadLittleEndian32(p)} | std::uint64_t{LoadLittleEndian32(p + 4)} << 32;
}

}  // namespace platform
