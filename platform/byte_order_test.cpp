/*
 * Checks that four bytes at an odd address are combined least significant first, also when the top
 * bit is set.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LoadLittleEndian32Test, LeastSignificantByteFirst) {
  struct Case {
    const char* name;
    unsigned char bytes[5];  // read from bytes + 1, so that the field is not aligned
    std::uint32_t expected;
  };
  // The leading 0xEE belongs to no expected value, so a load from the wrong offset shows up.
  const Case cases[] = {
      {"ascending", {0xEE, 0x01, 0x02, 0x03, 0x04}, 0x04030201},
      {"top bit set", {0xEE, 0x00, 0x00, 0x00, 0x80}, 0x80000000},
      {"all ones", {0xEE, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
      {"line-table magic", {0xEE, 0x7B, 0xC2, 0x04, 0x00}, 0x0004C27B},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadLittleEndian32(c.bytes + 1), c.expected) << c.name;
}

}  // namespace
}  // namespace platform
