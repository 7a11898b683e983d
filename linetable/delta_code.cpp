/*
 * Reads one delta code: the first byte alone fixes the length, that length is checked against the
 * bytes left, and only then are the fields unpacked and the position moved.
 */
#include "linetable/delta_code.h"

namespace linetable {

namespace {
std::size_t CodeLength(unsigned char first) {
  switch (first) {
    case kLongAddressCode:
    case kLongLineCode:
      return 3;
    case kFullCode:
      return 5;
    default:
      return 1;
  }
}
}  // namespace

bool DecodeDelta(std::span<const unsigned char> bytes, std::size_t& pos, Delta& delta) {
  if (pos >= bytes.size()) return false;
  const unsigned char* p = bytes.data() + pos;
  const std::size_t length = CodeLength(p[0]);
  // Subtracting cannot wrap, as `pos` is below the size here; failing now leaves `pos` and `delta`
  // untouched.
  if (length > bytes.size() - pos) return false;
  switch (p[0]) {
    case kLongAddressCode:
      delta.line = static_cast<std::uint16_t>(p[1] >> 6);
      delta.address = static_cast<std::uint16_t>((p[1] & 0x3F) << 8 | p[2]);
      break;
    case kLongLineCode:
      // The top two bits of the last byte extend the line: 254, 0xFF, 0xC0 gives 3 << 8 | 255 =
      // 1023, address 0.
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
