#include "linetable/line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "linetable/table_pass.h"
#include "linetable/table_writer.h"

namespace linetable {
namespace {

// The rule as a plain pass over every entry: the greatest address not above `address`, the
// first in table order among equal ones. The index must agree with it everywhere.
std::optional<Location> LinearResolve(const ModuleRecord& module, std::uint32_t address) {
  const SectionRecord* bestSection = nullptr;
  const LineEntry* best = nullptr;
  for (const SectionRecord& section : module.sections) {
    for (const LineEntry& entry : section.entries) {
      if (entry.address <= address && (best == nullptr || entry.address > best->address)) {
        bestSection = &section;
        best = &entry;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return Location{module.name, bestSection->fileName, best->line, best->address};
}

LineTable SmallTable() {
  LineTable table;
  ModuleRecord demo{"Demo.dpr", 0, 0, {}};
  demo.sections.push_back({"Unit1.pas", 0, {{10, 0x100}, {11, 0x110}, {14, 0x140}}});
  demo.sections.push_back({"Empty.pas", 0, {}});
  demo.sections.push_back({"Unit2.pas", 0, {{3, 0x120}, {4, 0x130}, {5, 0x130}}});  // a tie inside a section
  demo.sections.push_back({"Dup.pas", 0, {{99, 0x140}}});  // same address as Unit1's last entry
  demo.sections.push_back({"Low.pas", 0, {{1, 0x80}}});    // below every earlier entry
  ModuleRecord tools{"Tools.dpr", 0, 0, {}};
  tools.sections.push_back({"Tools.dpr", 0, {{7, 0x50}}});
  ModuleRecord none{"None.dpr", 0, 0, {}};
  table.modules = {demo, tools, none};
  return table;
}

TEST(LineIndex, FindsTheGreatestEntryAddressNotAboveTheAddress) {
  struct Case {
    const char* name;
    std::uint32_t address;
    std::string_view module;
    std::optional<Location> expected;
  };
  const Case cases[] = {
      {"BelowEveryEntry", 0x7F, {}, std::nullopt},
      {"LaterSectionHoldsTheLowestEntry", 0x80, {}, Location{"Demo.dpr", "Low.pas", 1, 0x80}},
      {"OnAnEntry", 0x100, {}, Location{"Demo.dpr", "Unit1.pas", 10, 0x100}},
      {"BetweenEntries", 0x10F, {}, Location{"Demo.dpr", "Unit1.pas", 10, 0x100}},
      {"AcrossSections", 0x125, {}, Location{"Demo.dpr", "Unit2.pas", 3, 0x120}},
      {"FirstOfEqualAddressesInASection", 0x131, {}, Location{"Demo.dpr", "Unit2.pas", 4, 0x130}},
      {"FirstOfEqualAddressesAcrossSections", 0x200, {}, Location{"Demo.dpr", "Unit1.pas", 14, 0x140}},
      {"HighestAddress", 0xFFFFFFFF, {}, Location{"Demo.dpr", "Unit1.pas", 14, 0x140}},
      {"ModuleByNameAnyCase", 0x60, "tOOLS.DPR", Location{"Tools.dpr", "Tools.dpr", 7, 0x50}},
      {"OtherModuleNotSearched", 0x60, {}, std::nullopt},
      {"ModuleWithoutSections", 0x100, "None.dpr", std::nullopt},
      {"UnknownModule", 0x100, "Other.dpr", std::nullopt},
  };
  const LineTable table = SmallTable();
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(table, c.address, c.module), c.expected) << c.name;
    if (const ModuleRecord* module = FindModule(table, c.module)) {
      EXPECT_EQ(LinearResolve(*module, c.address), c.expected) << c.name << " (reference)";
    }
  }
  EXPECT_EQ(Resolve(LineTable{}, 0x100), std::nullopt);
  EXPECT_EQ(FindModule(LineTable{}, ""), nullptr);
}

// Probes for a module: 0 and the highest address, each entry's address and its neighbours, the
// first entry's address plus each power of two (bucket edges fall there) and random points.
std::vector<std::uint32_t> Probes(const ModuleRecord& module, std::mt19937& random, std::uint32_t spread) {
  std::vector<std::uint32_t> probes = {0, 1, 0xFFFFFFFE, 0xFFFFFFFF};
  std::uint32_t first = 0xFFFFFFFF;
  for (const SectionRecord& section : module.sections) {
    for (const LineEntry& entry : section.entries) {
      probes.insert(probes.end(), {entry.address, entry.address - 1, entry.address + 1});
      first = std::min(first, entry.address);
    }
  }
  for (unsigned shift = 0; shift < 32; ++shift) {
    const std::uint32_t edge = first + (std::uint32_t{1} << shift);
    probes.insert(probes.end(), {edge - 1, edge, edge + 1});
  }
  for (int i = 0; i < 50; ++i) probes.push_back(std::uniform_int_distribution<std::uint32_t>(0, spread)(random));
  return probes;
}

// Random modules with many equal addresses, sections out of address order, empty sections,
// entries at 0 and at the highest address, and clusters far apart (buckets that hold many
// entries next to many empty ones): the index gives what the pass over every entry gives.
TEST(LineIndex, AgreesWithThePassOverEveryEntry) {
  std::mt19937 random(20261216);
  const auto pick = [&](std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
  };
  for (int round = 0; round < 400; ++round) {
    ModuleRecord module{"M.dpr", 0, 0, {}};
    const int sections = std::uniform_int_distribution<int>(0, 8)(random);
    const int shape = round % 4;
    const std::uint32_t spread = shape == 0 ? 64 : 0xFFFFFFFF;  // the narrow one makes many ties
    for (int s = 0; s < sections; ++s) {
      SectionRecord section{"S" + std::to_string(s) + ".pas", 0, {}};
      const int entries = std::uniform_int_distribution<int>(0, 40)(random);
      std::uint32_t address = pick(0, spread);
      for (int e = 0; e < entries; ++e) {
        switch (shape) {
          case 0: case 1: address = pick(0, spread); break;
          case 2: address = pick(0, 3) == 0 ? pick(0xFFFFFF00, 0xFFFFFFFF) : pick(0, 0x100); break;  // two clusters
          default: address += pick(0, 8); break;  // ascending runs, as linkers write them
        }
        section.entries.push_back({static_cast<std::uint16_t>(s * 100 + e), address});
      }
      if (s == 0 && pick(0, 3) == 0) section.entries.push_back({1, 0});
      if (s == 1 && pick(0, 3) == 0) section.entries.push_back({2, 0xFFFFFFFF});
      module.sections.push_back(section);
    }
    const ModuleIndex index(module);
    for (const std::uint32_t address : Probes(module, random, spread)) {
      ASSERT_EQ(index.Resolve(address), LinearResolve(module, address)) << "round " << round << " address " << address;
    }
  }
}

// A module of more sections than 16 bits can number, out of address order: each answer names
// its own section, not one 65,536 before or after it.
TEST(LineIndex, NamesSectionsBeyondTheFirst65536) {
  ModuleRecord module{"Big.dpr", 0, 0, {}};
  constexpr std::uint32_t kSections = 0x10000 + 300;
  for (std::uint32_t s = 0; s < kSections; ++s) {
    // Sections in descending address order, so that the index sorts them.
    const std::uint32_t address = (kSections - s) * 16;
    module.sections.push_back({"S" + std::to_string(s), 0, {{static_cast<std::uint16_t>(s), address}}});
  }
  const ModuleIndex index(module);
  for (std::uint32_t s = 0; s < kSections; s += 97) {
    const std::uint32_t address = module.sections[s].entries[0].address + 5;
    ASSERT_EQ(index.Resolve(address), LinearResolve(module, address)) << "section " << s;
  }
  for (std::uint32_t s = kSections - 300; s < kSections; ++s) {
    const std::uint32_t address = module.sections[s].entries[0].address;
    ASSERT_EQ(index.Resolve(address), LinearResolve(module, address)) << "section " << s;
  }
}

// The scan over the encoded records answers as the pass over every entry does, for all the
// addresses of a module at once, in a table of three modules where the middle one is asked for;
// so does the index built from those records.
TEST(LineScan, AgreesWithThePassOverEveryEntry) {
  std::mt19937 random(20261217);
  const auto pick = [&](std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
  };
  for (int round = 0; round < 300; ++round) {
    // Random addresses, narrow (many ties) or wide; or runs in address order with small steps,
    // some of them zero, as linkers write them: mostly one-byte codes, which the scan takes a
    // run at a time; or such runs from just below 2^32, whose sums wrap round to low addresses
    // (the scan must not skip a section for a first address above those asked).
    const int shape = round % 4;
    const std::uint32_t spread = shape == 0 ? 64 : 0xFFFF;
    TableWriter writer;
    writer.StartTable();
    for (const char* name : {"First.dpr", "Mid.dpr", "Last.dpr"}) {
      writer.BeginModule(name);
      const std::uint32_t sections = pick(0, 6);
      std::uint32_t address = shape == 3 ? 0xFFFFF800 : 0x1000;
      for (std::uint32_t s = 0; s < sections; ++s) {
        writer.BeginSection("S" + std::to_string(s) + ".pas");
        std::uint32_t line = s * 100;
        if (shape == 3) address = pick(0xFFFFF000, 0xFFFFFFFF);
        for (std::uint32_t e = pick(0, shape >= 2 ? 300 : 30); e > 0; --e) {
          if (shape >= 2) {
            address += pick(0, 9) == 0 ? pick(61, 300) : pick(0, 6) == 0 ? 0 : pick(1, 60);
            line += pick(0, 20) == 0 ? pick(4, 30) : pick(0, 3);
          } else {
            address = pick(0, spread);
            ++line;
          }
          writer.AddEntry(line, address);
        }
      }
      writer.EndModule();
    }
    writer.FinishTable();
    const std::vector<unsigned char> bytes = writer.ToBytes();
    // The entries as the reader decodes them (address deltas wrap as the format has them).
    const LineTable table = *DecodeLineTable(bytes);
    const ModuleRecord& mid = table.modules[1];
    // Every probe at once (slots of one entry each), or a few (slots holding long runs).
    std::vector<std::uint32_t> probes = Probes(mid, random, shape >= 2 ? 0x1000 + 300 * 40 : spread + 1);
    if (round % 2 == 1) {
      std::shuffle(probes.begin(), probes.end(), random);
      probes.resize(std::min<std::size_t>(probes.size(), 5));
    }
    const std::optional<ScanResult> scanned = ScanResolve(bytes, "MID.dpr", probes);
    // The scan of the records found beforehand, and the index built straight from them, too.
    const std::optional<ModuleRecords> records = FindModuleRecords(bytes, "mid.dpr");
    ASSERT_TRUE(records && records->moduleIndex == 1u);
    const std::vector<std::optional<ScannedLocation>> scannedAgain = ScanModule(*records, probes);
    // A pass after a first one that learnt where the sections lie reads only those it must.
    SectionDirectory directory;
    const std::uint32_t low = 0x1000;
    ScanModule(*records, {&low, 1}, &directory);
    ASSERT_TRUE(directory.complete);
    const std::vector<std::optional<ScannedLocation>> throughDirectory = ScanModule(*records, probes, &directory);
    const ModuleIndex index(*records);
    ASSERT_TRUE(scanned && scanned->moduleIndex == 1u);
    ASSERT_EQ(scanned->locations.size(), probes.size());
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const std::optional<Location> linear = LinearResolve(mid, probes[i]);
      const std::optional<ScannedLocation> expected =
          linear ? std::optional(ScannedLocation{std::string(linear->fileName), linear->line, linear->entryAddress})
                 : std::nullopt;
      ASSERT_EQ(scanned->locations[i], expected) << "round " << round << " address " << probes[i];
      ASSERT_EQ(scannedAgain[i], expected) << "round " << round << " address " << probes[i] << " (records)";
      ASSERT_EQ(throughDirectory[i], expected) << "round " << round << " address " << probes[i] << " (directory)";
      ASSERT_EQ(index.Resolve(probes[i]), linear) << "round " << round << " address " << probes[i] << " (index)";
    }
  }
}

TEST(LineScan, NamesEveryModuleAndFindsNoneThatIsMissing) {
  TableWriter writer;
  writer.StartTable();
  writer.BeginModule("Demo.dpr");
  writer.BeginSection("Unit1.pas");
  writer.AddEntry(10, 0x100);
  writer.EndModule();
  writer.FinishTable();
  const std::vector<unsigned char> bytes = writer.ToBytes();
  const std::uint32_t address = 0x180;
  const std::optional<ScanResult> first = ScanResolve(bytes, "", {&address, 1});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->locations.at(0), (ScannedLocation{"Unit1.pas", 10, 0x100}));
  const std::optional<ScanResult> none = ScanResolve(bytes, "Nope.dpr", {&address, 1});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->modules, std::vector<std::string>{"Demo.dpr"});
  EXPECT_FALSE(none->moduleIndex);
  EXPECT_FALSE(ScanResolve(std::vector<unsigned char>(bytes.begin(), bytes.end() - 1), "", {&address, 1}));
}

}  // namespace
}  // namespace linetable
