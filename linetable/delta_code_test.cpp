/*
 * Checks the delta codes in both directions. Fixed byte sequences pin the layout on either side of
 * each form's limits, a sweep over address deltas checks length and round trip, and codes cut
 * short must be refused. The encoding side goes through one helper, whose result has exactly the
 * code's length, so a decoder that stops early or late shows up in the position.
 */
#include "linetable/delta_code.h"

#include <gtest/gtest.h>

#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

using test::Bytes;

// The buffer has room for the longest code, as EncodeDeltaAt requires; only the bytes it reports
// are kept.
Bytes Encode(Delta delta) {
  unsigned char code[kMaxCodeLength];
  return Bytes(code, code + EncodeDeltaAt(delta, code));
}

struct FormCase {
  const char* name;
  std::uint16_t line;
  std::uint16_t address;
  Bytes bytes;
};

class DeltaForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(DeltaForms, EncodesTheFirstFormThatFitsAndDecodesBack) {
  const FormCase& c = GetParam();
  EXPECT_EQ(Encode({c.line, c.address}), c.bytes);
  std::size_t pos = 0;
  Delta decoded;
  ASSERT_TRUE(DecodeDelta(c.bytes, pos, decoded));
  EXPECT_EQ(pos, c.bytes.size());
  EXPECT_EQ(decoded.line, c.line);
  EXPECT_EQ(decoded.address, c.address);
}

// The short form ends at address 60 because 3 << 6 | 60 is 252, while 61 would give 253, the long
// address marker. A line that goes back by one is the 16-bit delta 65535, which only the full form
// holds.
INSTANTIATE_TEST_SUITE_P(
    Limits, DeltaForms,
    ::testing::Values(
        FormCase{"ShortAtBothLimits", 3, 60, {0xFC}},
        FormCase{"ShortZero", 0, 0, {0x00}},
        FormCase{"AddressOneOverShort", 3, 61, {0xFD, 0xC0, 0x3D}},
        FormCase{"LineOneOverShort", 4, 60, {0xFE, 0x04, 0x3C}},
        FormCase{"BothOverShort", 4, 61, {0xFF, 0x04, 0x00, 0x3D, 0x00}},
        FormCase{"LongAddressAtLimit", 0, 16383, {0xFD, 0x3F, 0xFF}},
        FormCase{"AddressOverLongAddress", 0, 16384, {0xFF, 0x00, 0x00, 0x00, 0x40}},
        FormCase{"LongLineAtLimit", 1023, 0, {0xFE, 0xFF, 0xC0}},
        FormCase{"LineOverLongLine", 1024, 0, {0xFF, 0x00, 0x04, 0x00, 0x00}},
        FormCase{"LineOneBelowPrevious", 65535, 16, {0xFF, 0xFF, 0xFF, 0x10, 0x00}},
        FormCase{"WorkedExampleLongLine", 4, 9, {0xFE, 0x04, 0x09}},
        FormCase{"WorkedExampleLongAddress", 1, 426, {0xFD, 0x41, 0xAA}},
        FormCase{"WorkedExampleFull", 65520, 16, {0xFF, 0xF0, 0xFF, 0x10, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// No code may begin with 253-255 unless it is one of the longer forms, whatever the deltas.
TEST(DeltaCode, EveryDeltaRoundTripsInItsShortestForm) {
  // Values around the limits 3 and 1023, and around 255/256, where the line spills into a second
  // byte.
  const std::uint16_t lines[] = {0, 1, 2, 3, 4, 255, 256, 511, 1022, 1023, 1024, 40000, 65535};
  for (std::uint16_t line : lines) {
    // Wider than 16 bits, since a uint16_t would wrap from 65535 to 0 and the loop would not end.
    for (unsigned address = 0; address <= 65535; ++address) {
      const Bytes bytes = Encode({line, static_cast<std::uint16_t>(address)});
      const std::size_t expected = line <= 3 && address <= 60      ? 1
                                   : line <= 3 && address <= 16383 ? 3
                                   : line <= 1023 && address <= 60 ? 3
                                                                   : 5;
      ASSERT_EQ(bytes.size(), expected) << line << "/" << address;
      std::size_t pos = 0;
      Delta decoded;
      ASSERT_TRUE(DecodeDelta(bytes, pos, decoded));
      ASSERT_EQ(decoded.line, line);
      ASSERT_EQ(decoded.address, address);
    }
  }
}

TEST(DeltaCode, DecodeStopsAtTheEndOfItsBytes) {
  // The first three lack just their last byte; the empty one has no first byte to read.
  const Bytes codes[] = {{0xFD, 0x00}, {0xFE, 0x01}, {0xFF, 0x01, 0x02, 0x03}, {}};
  for (const Bytes& bytes : codes) {
    std::size_t pos = 0;
    Delta decoded;
    EXPECT_FALSE(DecodeDelta(bytes, pos, decoded)) << bytes.size();
    EXPECT_EQ(pos, 0u);
  }
}

}  // namespace
}  // namespace linetable
