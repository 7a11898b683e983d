/*
 * Checks the two ways an address is read: parsing a text that must be an address as a whole, and
 * scanning a log line for addresses among other words. The scan is the stricter about form, since
 * ordinary words and times can look like hex. Most tests run a table of rows through one loop, so
 * a new form is covered by adding a row. HexMeaning decides whether a hex number with no segment
 * or module is an offset in the code or an address in the process.
 */
#include "crashinfo/address.h"

#include <gtest/gtest.h>

#include <string>

namespace crashinfo {
namespace {

struct ParseCase {
  const char* text;
  // nullopt means the text must be refused.
  std::optional<std::uint32_t> offset;
};

// The whole text has to be used up, so a leading blank or a trailing x is refused. Overflow goes
// by value and not by digit count: the twelve digits of 000000000001 give 1, while the nine of
// 100000000 are too large. A segment may have fewer than four digits but not five, and its number
// does not change the offset.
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
    // The quotes around the text make the empty row and the one with a leading blank readable in a
    // failure message.
    EXPECT_EQ(ParseAddress(c.text), c.offset) << '"' << c.text << '"';
  }
}

struct FindCase {
  const char* name;
  const char* line;
  // Empty when nothing in the line may match.
  std::vector<std::string> found;  // the text of each match, in order
};

// Bare hex, which ParseAddress accepts, must be passed over here, because words such as "add" and
// "face" consist of hex digits. For the same reason the segment form counts only with four and
// eight digits. A letter or digit touching a 0x or segment form rules it out, but a $ may follow a
// letter.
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
    // Cutting the text out by `pos` and `length` tests the bounds of each match, which symbolize
    // needs to be exact as it inserts text right after them.
    for (const AddressMatch& m : FindAddresses(line)) found.emplace_back(line.substr(m.pos, m.length));
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST(FindAddresses, GivesTheOffset) {
  const auto found = FindAddresses("0002:00044F40 $10");
  // Ends the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address.value, 0x44F40u);
  EXPECT_EQ(found[1].address.value, 0x10u);
}

// Every form an address comes in, read as an offset in the code section (what the runtime unit
// reports) and, with the load addresses given, as an address in the process.
struct FormCase {
  const char* text;
  HexMeaning meaning;
  std::optional<AddressKind> kind;  // nullopt: not an address
  // Without its folder; empty for the forms that name no module.
  const char* module;
  // Not compared when `kind` is nullopt, nor is `module`; those rows hold fillers.
  std::uint64_t value;
};

// The limits depend on the kind: code and module offsets must fit 32 bits, an absolute address 64.
// The meaning changes only hex standing alone, so 0001:00044F40 stays a code offset and
// Tools+0x0001A2B4 a module offset even when read with Absolute.
TEST(ParseWrittenAddress, TableOfForms) {
  using K = AddressKind;
  constexpr HexMeaning kCode = HexMeaning::CodeOffset, kAbs = HexMeaning::Absolute;
  // The name with bytes FC and DF is split into two literals because a hex escape takes in every
  // hex digit after it, and the "e" that follows is one.
  const FormCase cases[] = {
      {"0x44F40", kCode, K::CodeOffset, "", 0x44F40},
      {"$44F40", kCode, K::CodeOffset, "", 0x44F40},
      {"44F40", kCode, K::CodeOffset, "", 0x44F40},
      {"0x140001234", kCode, std::nullopt, "", 0},  // beyond 32 bits: no offset in a code section
      {"0x140001234", kAbs, K::Absolute, "", 0x140001234},
      {"$00007FF6A1B21234", kAbs, K::Absolute, "", 0x7FF6A1B21234},
      {"FFFFFFFFFFFFFFFF", kAbs, K::Absolute, "", UINT64_MAX},
      {"10000000000000000", kAbs, std::nullopt, "", 0},  // beyond 64 bits
      {"0001:00044F40", kAbs, K::CodeOffset, "", 0x44F40},  // the map's form is always an offset
      {"Tools.dll+0x1a2b4", kCode, K::ModuleOffset, "Tools.dll", 0x1a2b4},
      {"Tools+0x0001A2B4", kAbs, K::ModuleOffset, "Tools", 0x1a2b4},
      {"C:\\Program Files\\Shop\\Tools.dll+0x10", kCode, K::ModuleOffset, "Tools.dll", 0x10},
      {"/opt/shop/Demo+0x10", kCode, K::ModuleOffset, "Demo", 0x10},
      {"Gr\xFC\xDF" "e.dll+0x10", kCode, K::ModuleOffset, "Gr\xFC\xDF" "e.dll", 0x10},
      {"Tools.dll+0x100000000", kAbs, std::nullopt, "", 0},  // an RVA fits 32 bits
      {"Tools.dll+1a2b4", kCode, std::nullopt, "", 0},        // the offset needs its 0x
      {"Tools.dll+$1a2b4", kCode, std::nullopt, "", 0},
      {"+0x10", kCode, std::nullopt, "", 0},
      {"C:\\+0x10", kCode, std::nullopt, "", 0},             // a folder, no module
      {"Tools.dll+0x", kCode, std::nullopt, "", 0},
      {"My Tools.dll+0x10", kCode, K::ModuleOffset, "My Tools.dll", 0x10},  // given alone, blanks belong to the name
      {"Tools\x01.dll+0x10", kCode, std::nullopt, "", 0},
      {"Tools.dll+0x10+0x20", kCode, std::nullopt, "", 0},
  };
  for (const FormCase& c : cases) {
    // Names the row in each failure, as the checks below do not print the text themselves.
    SCOPED_TRACE(c.text);
    const std::optional<WrittenAddress> address = ParseWrittenAddress(c.text, c.meaning);
    // Stops the whole test at this row if the two disagree; past it, an address that was read
    // means `c.kind` can be dereferenced.
    ASSERT_EQ(address.has_value(), c.kind.has_value());
    if (!address) continue;
    EXPECT_EQ(address->kind, *c.kind);
    EXPECT_EQ(address->module, c.module);
    EXPECT_EQ(address->value, c.value);
  }
}

// A match keeps the folder in front of the module but not the full stop after the offset. In
// running text a blank ends the name, so "name: Tools.dll+0x0001a2b4" yields only the part from
// Tools.dll on. An offset that runs into a word gives no match at all, not a shorter one.
TEST(FindAddresses, FindsModuleOffsetsAndAbsoluteAddressesInText) {
  const FindCase cases[] = {
      {"event log", "Faulting module name: Tools.dll+0x0001a2b4 (exception 0xc0000005)",
       {"Tools.dll+0x0001a2b4", "0xc0000005"}},
      {"debugger frames", "02 Demo+0x1f3c\n", {"Demo+0x1f3c"}},
      {"name in brackets", "[Tools+0x10] (Demo+0x20)", {"Tools+0x10", "Demo+0x20"}},
      {"with its folder", "at C:\\App\\Tools.dll+0x10.", {"C:\\App\\Tools.dll+0x10"}},
      {"sum of numbers is no module", "$10+0x20", {"$10", "0x20"}},
      {"offset running into a word", "Tools+0x10g", {}},
      {"64-bit address read as code offset is none", "at 0x00007FF6A1B21234", {}},
  };
  for (const FindCase& c : cases) {
    std::vector<std::string> found;
    const std::string_view line = c.line;
    for (const AddressMatch& m : FindAddresses(line)) found.emplace_back(line.substr(m.pos, m.length));
    EXPECT_EQ(found, c.found) << c.name;
  }
  // The same 64-bit number that the last row above must not find is found once hex is read as
  // absolute, and the module offset beside it keeps its kind.
  const auto absolute = FindAddresses("at 0x00007FF6A1B21234 in Tools+0x10", HexMeaning::Absolute);
  ASSERT_EQ(absolute.size(), 2u);
  EXPECT_EQ(absolute[0].address.kind, AddressKind::Absolute);
  EXPECT_EQ(absolute[0].address.value, 0x7FF6A1B21234u);
  EXPECT_EQ(absolute[1].address.kind, AddressKind::ModuleOffset);
  EXPECT_EQ(absolute[1].address.module, "Tools");
}

}  // namespace
}  // namespace crashinfo
