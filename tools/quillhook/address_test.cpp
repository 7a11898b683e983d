/*
 * Pins down which texts ParseAddress reads as a 32-bit offset and which addresses FindAddresses
 * picks out of running text. ParseAddress takes one whole text and also accepts plain hex and
 * short segment forms. FindAddresses wants a $ or 0x prefix or the full 4:8 segment layout, since
 * words like "add" or a time of day would otherwise match. Both give the offset without its
 * segment.
 */
#include "tools/quillhook/address.h"

#include <gtest/gtest.h>

#include <string>

namespace quillhook {
namespace {

struct ParseCase {
  const char* text;
  // nullopt means that the text must be refused as a whole, with no partial result.
  std::optional<std::uint32_t> offset;
};

TEST(ParseAddress, AcceptsTheFourFormsAndNothingElse) {
  const ParseCase cases[] = {
      {"0001:00044F40", 0x44F40u},  // as the map prints it; the segment is dropped
      {"0002:00044F40", 0x44F40u},
      {"1:44f40", 0x44F40u},        // typed by hand: shorter segment and offset, lower case
      {"$00044F40", 0x44F40u},
      {"0x44F40", 0x44F40u},
      {"0X44f40", 0x44F40u},
      {"44F40", 0x44F40u},
      {"FFFFFFFF", 0xFFFFFFFFu},
      {"000000000001", 1u},         // leading zeros do not overflow
      {"100000000", std::nullopt},  // beyond 32 bits
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"00001:0000", std::nullopt},  // segment of five digits
      {"0001:", std::nullopt},
      {"0001:00044F40x", std::nullopt},
      {"44G40", std::nullopt},
      {" 44F40", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    // The quotes make an empty text or a leading blank visible in a failure message.
    EXPECT_EQ(ParseAddress(c.text), c.offset) << '"' << c.text << '"';
  }
}

struct FindCase {
  const char* name;
  const char* line;
  std::vector<std::string> found;  // the text of each match, in order
};

TEST(FindAddresses, FindsPrefixedFormsStandingAlone) {
  const FindCase cases[] = {
      {"all three forms", "at 0001:00044F40, $1F and 0x20.", {"0001:00044F40", "$1F", "0x20"}},
      {"whole line", "0x44F40", {"0x44F40"}},
      {"plain hex is not taken from text", "add face 44F40", {}},
      {"time of day is not an address", "12:30:45 started", {}},
      {"segment form needs the map's 4:8 layout", "1:44F40 0001:44F40", {}},
      {"inside a word", "a0x12 x0001:00044F40 0x12g 0001:00044F40h", {}},
      {"dollar after a letter still counts", "value$1F", {"$1F"}},
      {"more than 32 bits", "0x123456789", {}},
      {"cr before lf", "at $44F40\r", {"$44F40"}},
  };
  for (const FindCase& c : cases) {
    std::vector<std::string> found;
    const std::string_view line = c.line;
    // Cutting the matches out of the line by pos and length checks both fields at once.
    for (const AddressMatch& m : FindAddresses(line)) found.emplace_back(line.substr(m.pos, m.length));
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST(FindAddresses, GivesTheOffset) {
  const auto found = FindAddresses("0002:00044F40 $10");
  // ASSERT ends the test here on a wrong count, so the indexing below stays in range.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].offset, 0x44F40u);
  EXPECT_EQ(found[1].offset, 0x10u);
}

}  // namespace
}  // namespace quillhook
