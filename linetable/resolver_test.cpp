/*
 * Checks Resolve against a small hand-built table of two modules, the first with sections whose
 * address ranges overlap. A list of cases covers hits, ties and misses, compared field by field,
 * and an empty table is tried last.
 */
#include <gtest/gtest.h>

#include "linetable/line_table.h"

namespace linetable {
namespace {

LineTable SmallTable() {
  LineTable table;
  ModuleRecord demo{"Demo.dpr", 0, 0, {}};
  demo.sections.push_back({"Unit1.pas", 0, {{10, 0x100}, {11, 0x110}, {14, 0x140}}});
  demo.sections.push_back({"Unit2.pas", 0, {{3, 0x120}, {4, 0x130}}});
  demo.sections.push_back({"Dup.pas", 0, {{99, 0x140}}});  // same address as Unit1's last entry
  ModuleRecord tools{"Tools.dpr", 0, 0, {}};
  tools.sections.push_back({"Tools.dpr", 0, {{7, 0x50}}});
  table.modules = {demo, tools};
  return table;
}

TEST(Resolve, FindsTheGreatestEntryAddressNotAboveTheAddress) {
  struct Case {
    const char* name;
    std::uint32_t address;
    std::string_view module;
    std::optional<Location> expected;
  };
  const Case cases[] = {
      {"BelowEveryEntry", 0xFF, {}, std::nullopt},
      {"OnAnEntry", 0x100, {}, Location{"Demo.dpr", "Unit1.pas", 10, 0x100}},
      {"BetweenEntries", 0x10F, {}, Location{"Demo.dpr", "Unit1.pas", 10, 0x100}},
      {"AcrossSections", 0x125, {}, Location{"Demo.dpr", "Unit2.pas", 3, 0x120}},
      {"FirstOfEqualAddressesWins", 0x200, {}, Location{"Demo.dpr", "Unit1.pas", 14, 0x140}},
      {"ModuleByNameAnyCase", 0x60, "tOOLS.DPR", Location{"Tools.dpr", "Tools.dpr", 7, 0x50}},
      {"OtherModuleNotSearched", 0x60, {}, std::nullopt},
      {"UnknownModule", 0x100, "Other.dpr", std::nullopt},
  };
  const LineTable table = SmallTable();
  for (const Case& c : cases) {
    const auto found = Resolve(table, c.address, c.module);
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
    // Neither side has a location here, which is a match; going on would dereference an empty
    // optional.
    if (!found) continue;
    EXPECT_EQ(found->module, c.expected->module) << c.name;
    EXPECT_EQ(found->fileName, c.expected->fileName) << c.name;
    EXPECT_EQ(found->line, c.expected->line) << c.name;
    EXPECT_EQ(found->entryAddress, c.expected->entryAddress) << c.name;
  }
  EXPECT_EQ(Resolve(LineTable{}, 0x100), std::nullopt);
}

}  // namespace
}  // namespace linetable
