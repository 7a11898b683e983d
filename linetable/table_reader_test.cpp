#include <gtest/gtest.h>

#include <functional>

#include "linetable/line_table.h"
#include "linetable/module_record.h"
#include "linetable/table_pass.h"
#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

using test::Bytes;
using test::MakeMap;

const Bytes kPrefix = {'M', 'Z', 1, 2, 3};

// An executable of five bytes followed by a table of two modules.
Bytes TabledFile() {
  TableWriter writer;
  writer.StartTable();
  const std::string first = MakeMap({{"A", "A.pas", {{10, 0x100}, {11, 0x104}, {9, 0x20000}}},
                                     {"B", "B.pas", {{1, 0x10}}}});
  const std::string second = MakeMap({{"C", "C.pas", {{5, 0x50}, {1030, 0x60}}}});
  EXPECT_FALSE(WriteModuleRecord(first, "Demo.map", "Demo.dpr", HostVersion::V5, writer));
  EXPECT_FALSE(WriteModuleRecord(second, "Tools.map", "Tools.dpr", HostVersion::V5, writer));
  writer.FinishTable();
  Bytes file = kPrefix;
  const Bytes table = writer.ToBytes();
  file.insert(file.end(), table.begin(), table.end());
  return file;
}

void PutU32(Bytes& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(TableReader, DecodesEveryModuleSectionAndEntry) {
  const Bytes file = TabledFile();
  const auto table = DecodeLineTable(file);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->blockOffset, kPrefix.size());
  EXPECT_EQ(table->totalSize, file.size() - kPrefix.size() - 8);
  ASSERT_EQ(table->modules.size(), 2u);
  const ModuleRecord& demo = table->modules[0];
  EXPECT_EQ(demo.name, "Demo.dpr");
  EXPECT_EQ(demo.offset, kLeadingFillerSize);
  EXPECT_EQ(demo.sections[0].offset, kLeadingFillerSize + 1 + 8 + 4);
  ASSERT_EQ(demo.sections.size(), 2u);
  const auto& a = demo.sections[0].entries;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[2].line, 9);
  EXPECT_EQ(a[2].address, 0x104u + static_cast<std::uint16_t>(0x20000 - 0x104));
  // The second module starts after the first one's records and its filler of 2 codes.
  EXPECT_EQ(table->modules[1].offset, demo.offset + 1 + 8 + 4 + demo.size + 2 * kFillerPerDeltaCode);
  EXPECT_EQ(table->modules[1].sections.at(0).entries.at(1).line, 1030);
}

TEST(TableReader, FilesWithoutTheMagicHaveNoTable) {
  for (const Bytes& file : {Bytes{}, Bytes{0x7B, 0xC2, 0x04, 0x00}, Bytes{0, 0, 0, 0, 0x7B, 0xC2, 0x04},
                            Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}}) {
    EXPECT_EQ(DecodeLineTable(file), std::nullopt) << file.size();
  }
}

struct DamageCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  // Where the error must point, from the start of the block; kAtTrailer: the trailer; kInside:
  // anywhere inside the file.
  std::int64_t offsetFromBlock;
  const char* says;
  // Whether the pass that answers an address in the second module (as `lookup --module
  // Tools.dpr` makes it) reads the damaged bytes: it reads the trailer, the first module by the
  // lengths of its codes, and the second's head and records, but no filler.
  bool readByThePass = true;
};

constexpr std::int64_t kAtTrailer = -1;
constexpr std::int64_t kInside = -2;

class DamagedTables : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTables, AreTableErrorsThatNameTheOffset) {
  Bytes file = TabledFile();
  GetParam().damage(file);
  const std::int64_t at = GetParam().offsetFromBlock;
  const std::uint64_t expected = at == kAtTrailer ? file.size() - 8 : kPrefix.size() + at;
  try {
    DecodeLineTable(file);
    ADD_FAILURE() << "no TableError";
  } catch (const TableError& e) {
    if (at == kInside) {
      EXPECT_LT(e.offset(), file.size()) << e.what();
    } else {
      EXPECT_EQ(e.offset(), expected) << e.what();
    }
    EXPECT_NE(e.problem().find(GetParam().says), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()), e.Damage()) << "bytes alone name no file";
    // The pass finds the same damage at the same offset, or, where it reads none of it, answers.
    const std::uint32_t address = 0x55;
    try {
      const std::optional<ScanResult> scanned = ScanResolve(file, "Tools.dpr", {&address, 1});
      EXPECT_FALSE(GetParam().readByThePass) << "the pass found no damage";
      ASSERT_TRUE(scanned && scanned->moduleIndex == 1u);
      EXPECT_EQ(scanned->locations.at(0), (ScannedLocation{"C.pas", 5, 0x50}));
    } catch (const TableError& pass) {
      EXPECT_TRUE(GetParam().readByThePass) << pass.what();
      EXPECT_EQ(pass.offset(), e.offset()) << pass.what();
      EXPECT_EQ(pass.Damage(), e.Damage());
    }
  }
}

// Field positions in the first module: name length at 84,992, name, size at +9, first section
// name length at +13, its count at +13 + 1 + 5 + 6.
constexpr std::size_t kModule = kLeadingFillerSize;
constexpr std::size_t kSection = kModule + 13;
constexpr std::size_t kCount = kSection + 1 + 5 + 6;

INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedTables,
    ::testing::Values(
        DamageCase{"TotalSizeBeyondTheFile", [](Bytes& f) { PutU32(f, f.size() - 8, f.size()); }, kAtTrailer,
                   "precede the trailer"},
        DamageCase{"TotalSizeBelowTheLeadingFiller", [](Bytes& f) { PutU32(f, f.size() - 8, 100); }, kAtTrailer,
                   "smaller than the leading filler"},
        DamageCase{"ModuleSizeBeyondTheTable", [](Bytes& f) { PutU32(f, kPrefix.size() + kModule + 9, 1u << 30); },
                   kModule + 9, "module size of 1073741824 bytes"},
        DamageCase{"CountBeyondTheRecords", [](Bytes& f) { PutU32(f, kPrefix.size() + kCount, 0xFFFFFFFF); },
                   kCount, "count of 4294967295 delta codes"},
        DamageCase{"CodeRunningPastTheRecords",
                   [](Bytes& f) {
                     // C holds one full code; a count of two makes the second run past M.
                     const auto table = DecodeLineTable(f);
                     f[kPrefix.size() + table->modules[1].sections[0].offset + 1 + 5 + 2 + 4] = 2;
                   },
                   kInside, "runs past the end"},
        DamageCase{"NameLongerThanTheRecords",
                   [](Bytes& f) { f[kPrefix.size() + kSection] = 250; }, kSection + 1, "expected"},
        DamageCase{"FillerBeyondTheTable",
                   [](Bytes& f) {
                     // Cut the second module's filler short and move the trailer with it.
                     const std::uint32_t s = static_cast<std::uint32_t>(f.size() - 8 - kPrefix.size());
                     f.erase(f.end() - 9, f.end() - 8);
                     PutU32(f, f.size() - 8, s - 1);
                   },
                   kInside, "module filler of 40 bytes", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A cut or a changed byte anywhere in the records or the trailer never crashes the reader: it
// gives a table or a TableError that points inside the file.
TEST(TableReader, CorruptedAndTruncatedTablesNeverCrash) {
  const Bytes file = TabledFile();
  const std::size_t recordsAt = kPrefix.size() + kLeadingFillerSize;
  for (std::size_t at = recordsAt; at < file.size(); ++at) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0xFD, 0xFF}) {
      Bytes damaged = file;
      damaged[at] = value;
      try {
        DecodeLineTable(damaged);
      } catch (const TableError& e) {
        ASSERT_LT(e.offset(), damaged.size()) << at;
      }
    }
  }
  // Records cut after every byte, behind a trailer that announces the cut size.
  const Bytes records(file.begin() + static_cast<std::ptrdiff_t>(recordsAt), file.end() - 8);
  for (std::size_t length = 0; length <= records.size(); ++length) {
    Bytes cut(kLeadingFillerSize, 0);
    cut.insert(cut.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(length));
    cut.resize(cut.size() + 8);
    PutU32(cut, cut.size() - 8, static_cast<std::uint32_t>(cut.size() - 8));
    PutU32(cut, cut.size() - 4, kMagic);
    try {
      const auto table = DecodeLineTable(cut);
      ASSERT_TRUE(table);
    } catch (const TableError& e) {
      ASSERT_LT(e.offset(), cut.size()) << length;
    }
  }
}

TEST(TableReader, ReadingTheFileGivesWhatDecodingItsBytesGives) {
  test::TempFolder dir;
  const Bytes file = TabledFile();
  test::WriteBytes(dir.Path("Demo.exe"), file);
  const auto read = ReadLineTable(dir.Path("Demo.exe"));
  const auto decoded = DecodeLineTable(file);
  ASSERT_TRUE(read && decoded);
  EXPECT_EQ(read->blockOffset, decoded->blockOffset);
  ASSERT_EQ(read->modules.size(), decoded->modules.size());
  EXPECT_EQ(read->modules[1].sections[0].entries[1].line, decoded->modules[1].sections[0].entries[1].line);

  Bytes damaged = file;
  PutU32(damaged, kPrefix.size() + kCount, 0xFFFFFFFF);
  test::WriteBytes(dir.Path("Damaged.exe"), damaged);
  try {
    ReadLineTable(dir.Path("Damaged.exe"));
    ADD_FAILURE() << "no TableError";
  } catch (const TableError& e) {
    EXPECT_EQ(e.offset(), kPrefix.size() + kCount) << "file offsets, as from the whole file";
    EXPECT_EQ(e.path(), dir.Path("Damaged.exe"));
    EXPECT_EQ(e.tableOffset(), kCount);
    EXPECT_EQ(std::string(e.what()), dir.Path("Damaged.exe") + ": damaged line table: " + e.Damage());
    EXPECT_EQ(e.Damage(), "file offset " + std::to_string(kPrefix.size() + kCount) + " (table offset " +
                              std::to_string(kCount) + "): " + e.problem());
  }

  test::WriteBytes(dir.Path("Plain.exe"), kPrefix);
  EXPECT_EQ(ReadLineTable(dir.Path("Plain.exe")), std::nullopt);
  EXPECT_THROW(ReadLineTable(dir.Path("Missing.exe")), platform::FileOpenError);
}

}  // namespace
}  // namespace linetable
