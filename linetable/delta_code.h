// Delta codes: how each entry after the first of a section is stored, as the change of its
// line number and of the low 16 bits of its address against the entry before it. Four forms,
// the first that fits is written:
//   short         1 byte   line delta <= 3, address delta <= 60      ll aaaaaa (at most 252)
//   long address  3 bytes  line delta <= 3, address delta <= 16,383  253, ll aaaaaa (bits 13-8), a (bits 7-0)
//   long line     3 bytes  line delta <= 1,023, address delta <= 60  254, l (bits 7-0), ll aaaaaa (ll = bits 9-8)
//   full          5 bytes  anything else                             255, line delta u16, address delta u16
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "linetable/table_buffer.h"

namespace linetable {

inline constexpr std::uint8_t kLongAddressCode = 253;
inline constexpr std::uint8_t kLongLineCode = 254;
inline constexpr std::uint8_t kFullCode = 255;

struct Delta {
  std::uint16_t line = 0;
  std::uint16_t address = 0;
};

// Writes the code for `delta` in its shortest form. All four forms are made and one is chosen
// without a branch: which form an entry takes follows the map's data, which no branch predictor
// guesses well.
inline void EncodeDelta(Delta delta, TableBuffer& out) {
  const std::uint64_t line = delta.line;
  const std::uint64_t address = delta.address;
  const bool smallLine = line <= 3;
  const bool smallAddress = address <= 60;
  // The codes as little-endian words: byte 0 is written first.
  const std::uint64_t shortCode = line << 6 | address;
  const std::uint64_t longAddress = kLongAddressCode | (line << 6 | address >> 8) << 8 | (address & 0xFF) << 16;
  const std::uint64_t longLine = kLongLineCode | (line & 0xFF) << 8 | ((line >> 8) << 6 | address) << 16;
  const std::uint64_t full = kFullCode | line << 8 | address << 24;
  const bool isShort = smallLine && smallAddress;
  const bool isLongAddress = smallLine && !smallAddress && address <= 16383;
  const bool isLongLine = !smallLine && smallAddress && line <= 1023;
  const std::uint64_t code = isShort ? shortCode : isLongAddress ? longAddress : isLongLine ? longLine : full;
  const std::size_t length = isShort ? 1 : (isLongAddress || isLongLine) ? 3 : 5;
  out.PutCode(code, length);
}

// Reads one code at `pos` of `bytes`, not beyond them. On success moves `pos` past the code and
// returns true; returns false, leaving `pos` alone, when the code runs past the end.
bool DecodeDelta(std::span<const unsigned char> bytes, std::size_t& pos, Delta& delta);

}  // namespace linetable
