// The reader of a map's publics: the host linker's real maps, and the layouts it takes or stops at.
#include "linetable/map_publics.h"

#include <gtest/gtest.h>

#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

// Runs the publics reader over map files on disk and over short maps written inline, and compares
// what comes back with expected values. Each table-driven test loops over its cases and streams
// the map or case name into the assertions, so a failure tells which input broke. The tests keep
// two outcomes apart: nullopt when no heading is found, and a list, possibly empty, once one is.
std::size_t CodePublics(const std::vector<PublicSymbol>& publics) {
  std::size_t count = 0;
  for (const PublicSymbol& symbol : publics) count += symbol.segment == 1;
  return count;
}

TEST(MapPublicsTest, ReadsTheLinkersRealMaps) {
  // `first` is the first public in map order, whatever its segment; `firstCode` names the first
  // one in segment 1. They coincide only where the map's list starts in segment 1, as in the
  // second case.
  struct Case {
    const char* map;
    std::size_t publics, code;
    PublicSymbol first;
    std::string firstCode;
  };
  // Offsets such as 0xFFB72010 use all 32 bits, so they also check that eight hexadecimal digits
  // are read without loss.
  const Case cases[] = {
      {"bratpidd_Project1.map", 4864, 4300, {2, 0xFFB72010, "TlsLast"}, "CloseHandle"},
      {"jason_Project1.map", 6553, 5907, {1, 0x13C, "System..TObject"}, "System..TObject"},
      // Its line ends were converted to LF alone.
      {"thehoudini_Project1_v1.map", 4267, 3720, {2, 0xFFB8D010, "TlsLast"}, "GetStdHandle"},
  };
  for (const Case& c : cases) {
    const std::optional<std::vector<PublicSymbol>> publics =
        ReadPublicsByValue(test::ReadBytes(std::string("testdata/") + c.map));
    ASSERT_TRUE(publics) << c.map;
    EXPECT_EQ(publics->size(), c.publics) << c.map;
    EXPECT_EQ(CodePublics(*publics), c.code) << c.map;
    EXPECT_EQ(publics->front().segment, c.first.segment) << c.map;
    EXPECT_EQ(publics->front().offset, c.first.offset) << c.map;
    EXPECT_EQ(publics->front().name, c.first.name) << c.map;
    // Only the first symbol of segment 1 is compared. With none in the list this loop checks
    // nothing, but the code count above would already have failed.
    for (const PublicSymbol& symbol : *publics) {
      if (symbol.segment != 1) continue;
      EXPECT_EQ(symbol.name, c.firstCode) << c.map;
      break;
    }
  }
}

// The last input does contain the searched words, so the reader finds them, rejects the line
// because it does not start with "Address", and searches on from the next line.
TEST(MapPublicsTest, MapsWithoutPublicsByValueHaveNone) {
  EXPECT_FALSE(ReadPublicsByValue(test::ReadBytes("testdata/small.map")));
  EXPECT_FALSE(ReadPublicsByValue(""));
  // The other list, by name, is not the one read.
  EXPECT_FALSE(ReadPublicsByValue("  Address         Publics by Name\r\n\r\n 0001:00000010       A\r\n"));
  // The words alone, inside another line, are no heading.
  EXPECT_FALSE(ReadPublicsByValue("see Publics by Value\r\n\r\n 0001:00000010       A\r\n"));
}

TEST(MapPublicsTest, LayoutsItTakesAndWhereTheListEnds) {
  struct Case {
    const char* name;
    std::string map;
    std::vector<std::pair<std::uint32_t, std::string>> publics;  // offsets in segment 1, names
  };
  // A rejected line ends the list but keeps what was read before it. "0001:0020 B" is 11
  // characters, too short for a 13-character address, a blank and a name, so only A remains. In
  // HeadingLast the text ends with the heading, which gives an empty list, not nullopt.
  const Case cases[] = {
      {"CrLf", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\n 0001:0000001F       B.C\r\n\r\n", {{0x10, "A"}, {0x1F, "B.C"}}},
      {"LfAlone", "  Address         Publics by Value\n\n 0001:00000010       A\n", {{0x10, "A"}}},
      {"HeadingSpacedOtherwise", "Address Publics by Value\r\n 0001:00000010 A\r\n", {{0x10, "A"}}},
      {"EmptyLinesBeforeTheFirst", "  Address         Publics by Value\r\n\r\n\r\n 0001:0000ABCD       x\r\n", {{0xABCD, "x"}}},
      {"TrailingBlanksAreNoPartOfTheName", "  Address         Publics by Value\r\n\r\n 0001:00000010       A B  \r\n", {{0x10, "A B"}}},
      {"EndsAtAnEmptyLine", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\n\r\n 0001:00000020       B\r\n", {{0x10, "A"}}},
      {"EndsAtALineOfAnotherForm", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\nLine numbers for U(U.pas) segment .text\r\n", {{0x10, "A"}}},
      {"EndsAtABadAddress", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\n 0001:0000001G       B\r\n", {{0x10, "A"}}},
      {"EndsAtANameMissing", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\n 0001:00000020      \r\n", {{0x10, "A"}}},
      {"EndsAtAShortOffset", "  Address         Publics by Value\r\n\r\n 0001:00000010       A\r\n 0001:0020 B\r\n", {{0x10, "A"}}},
      {"LastLineWithoutLineEnd", "  Address         Publics by Value\r\n\r\n 0001:00000010       A", {{0x10, "A"}}},
      {"HeadingLast", "  Address         Publics by Value", {}},
  };
  for (const Case& c : cases) {
    const std::optional<std::vector<PublicSymbol>> publics = ReadPublicsByValue(c.map);
    ASSERT_TRUE(publics) << c.name;
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // `i`.
    ASSERT_EQ(publics->size(), c.publics.size()) << c.name;
    for (std::size_t i = 0; i < publics->size(); ++i) {
      EXPECT_EQ((*publics)[i].segment, 1) << c.name;
      EXPECT_EQ((*publics)[i].offset, c.publics[i].first) << c.name;
      EXPECT_EQ((*publics)[i].name, c.publics[i].second) << c.name;
    }
  }
}

}  // namespace
}  // namespace linetable
