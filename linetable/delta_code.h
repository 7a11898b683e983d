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

namespace linetable {

inline constexpr std::uint8_t kLongAddressCode = 253;
inline constexpr std::uint8_t kLongLineCode = 254;
inline constexpr std::uint8_t kFullCode = 255;

struct Delta {
  std::uint16_t line = 0;
  std::uint16_t address = 0;
};

// The longest code.
inline constexpr std::size_t kMaxCodeLength = 5;

// Writes the code for `delta` in its shortest form at `p`, which has room for kMaxCodeLength
// bytes; returns its length.
inline std::size_t EncodeDeltaAt(Delta delta, unsigned char* p) {
  const unsigned line = delta.line;
  const unsigned address = delta.address;
  if (line <= 3 && address <= 60) {
    p[0] = static_cast<unsigned char>(line << 6 | address);
    return 1;
  }
  if (line <= 3 && address <= 16383) {
    p[0] = kLongAddressCode;
    p[1] = static_cast<unsigned char>(line << 6 | address >> 8);
    p[2] = static_cast<unsigned char>(address);
    return 3;
  }
  if (line <= 1023 && address <= 60) {
    p[0] = kLongLineCode;
    p[1] = static_cast<unsigned char>(line);
    p[2] = static_cast<unsigned char>((line >> 8) << 6 | address);
    return 3;
  }
  p[0] = kFullCode;
  p[1] = static_cast<unsigned char>(line);
  p[2] = static_cast<unsigned char>(line >> 8);
  p[3] = static_cast<unsigned char>(address);
  p[4] = static_cast<unsigned char>(address >> 8);
  return 5;
}

// The length of the code that starts with the byte `first`.
inline std::size_t DeltaCodeLength(unsigned char first) {
  return first < kLongAddressCode ? 1 : first == kFullCode ? 5 : 3;
}

// Reads one code at `pos` of `bytes`, not beyond them. On success moves `pos` past the code and
// returns true; returns false, leaving `pos` alone, when the code runs past the end.
// Inline: the readers decode millions of codes in a row.
inline bool DecodeDelta(std::span<const unsigned char> bytes, std::size_t& pos, Delta& delta) {
  if (pos >= bytes.size()) return false;
  const unsigned char* p = bytes.data() + pos;
  const std::size_t length = DeltaCodeLength(p[0]);
  if (length > bytes.size() - pos) return false;
  switch (p[0]) {
    case kLongAddressCode:
      delta.line = static_cast<std::uint16_t>(p[1] >> 6);
      delta.address = static_cast<std::uint16_t>((p[1] & 0x3F) << 8 | p[2]);
      break;
    case kLongLineCode:
      delta.line = static_cast<std::uint16_t>((p[2] >> 6) << 8 | p[1]);
      delta.address = static_cast<std::uint16_t>(p[2] & 0x3F);
      break;
    case kFullCode:
      delta.line = static_cast<std::uint16_t>(p[1] | p[2] << 8);
      delta.address = static_cast<std::uint16_t>(p[3] | p[4] << 8);
      break;
    default:
      delta.line = static_cast<std::uint16_t>(p[0] >> 6);
      delta.address = static_cast<std::uint16_t>(p[0] & 0x3F);
      break;
  }
  pos += length;
  return true;
}

}  // namespace linetable
