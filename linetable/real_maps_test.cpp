// Maps written by the host linker for real projects (testdata/), read through the whole build.
#include <gtest/gtest.h>

#include "linetable/line_index.h"
#include "linetable/line_table.h"
#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

using test::TempFolder;

// One section as the build should store it. Checking the count and the two ends is a strong test,
// because addresses after the first are stored as steps and an error in one carries through to the
// last.
struct Expected {
  std::string fileName;
  std::size_t entries;
  LineEntry first;
  LineEntry last;
};

class RealMaps : public ::testing::Test {
 protected:
  // Copies testdata/<map> beside an executable Project1.exe and runs the build.
  AppendReport Build(const std::string& map, HostVersion version = HostVersion::V5) {
    // The map takes the executable's base name, whatever it is called in testdata. The relative
    // path means the tests must run from the folder that holds testdata.
    test::WriteBytes(dir_.Path("Project1.map"), test::ReadBytes("testdata/" + map));
    // Two bytes stand in for an executable. Writing them on each call drops any table that an
    // earlier Build in the same test appended.
    test::WriteBytes(exe_, "MZ");
    return AppendLineTable(exe_, {}, version);
  }

  TempFolder dir_;
  // Must stay below dir_: members are initialised in declaration order, and this initialiser calls
  // dir_.Path.
  std::string exe_ = dir_.Path("Project1.exe");
};

// A failed ASSERT leaves only this function, not the calling test. The size checks come before any
// indexing, and each expected count is at least 1, so front and back exist.
void ExpectSections(const LineTable& table, const std::vector<Expected>& expected) {
  ASSERT_EQ(table.modules.size(), 1u);
  EXPECT_EQ(table.modules[0].name, "Project1.dpr");
  const auto& sections = table.modules[0].sections;
  ASSERT_EQ(sections.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& s = sections[i];
    SCOPED_TRACE(expected[i].fileName);
    EXPECT_EQ(s.fileName, expected[i].fileName);
    ASSERT_EQ(s.entries.size(), expected[i].entries);
    EXPECT_EQ(s.entries.front().line, expected[i].first.line);
    EXPECT_EQ(s.entries.front().address, expected[i].first.address);
    EXPECT_EQ(s.entries.back().line, expected[i].last.line);
    EXPECT_EQ(s.entries.back().address, expected[i].last.address);
  }
}

TEST_F(RealMaps, DelphiSevenProgram) {
  ASSERT_EQ(Build("bratpidd_Project1.map").result, AppendResult::Appended);
  const auto table = ReadLineTable(exe_);
  ASSERT_TRUE(table);
  ExpectSections(*table, {{"ComplexAlg.pas", 52, {27, 441240}, {111, 442571}},
                          {"MatrixAlg.pas", 163, {36, 442572}, {242, 447263}},
                          {"Unit2.pas", 2, {49, 526940}, {49, 526947}},
                          {"Unit3.pas", 2, {25, 527380}, {25, 527387}},
                          {"Unit4.pas", 130, {61, 528464}, {241, 531687}},
                          {"Unit1.pas", 1334, {192, 533452}, {1981, 574851}},
                          {"Project1.dpr", 8, {14, 575460}, {21, 575573}}});
  // Three bytes past 441259, so the lookup has to fall back to an entry below the address rather
  // than match one exactly.
  const auto at = Resolve(*table, 441259 + 3);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->fileName, "ComplexAlg.pas");
  EXPECT_EQ(at->line, 28);
}

TEST_F(RealMaps, ProgramWithSingleEntrySectionsAndTwoSegments) {
  ASSERT_EQ(Build("jason_Project1.map").result, AppendResult::Appended);
  const auto table = ReadLineTable(exe_);
  ASSERT_TRUE(table);
  // Sections stay in map order and are not merged by name: ObjectDB.pas comes once from 708524 and
  // again from 2244. A section with a single entry has equal first and last values.
  ExpectSections(*table, {{"BerkeleyDBconst.pas", 1, {730, 0}, {730, 0}},
                          {"BerkeleyOs.pas", 1, {95, 0}, {95, 0}},
                          {"BerkeleyDLL.pas", 4, {845, 671308}, {1017, 671330}},
                          {"ObjectDB.pas", 237, {284, 708524}, {1251, 711703}},
                          {"ObjectDB.pas", 4, {1243, 2244}, {1248, 2299}},
                          {"dbconst.pas", 1, {745, 0}, {745, 0}},
                          {"BerkeleyDB.pas", 1, {199, 2324}, {199, 2324}},
                          {"Unit1.pas", 79, {52, 712560}, {213, 714514}},
                          {"OS.pas", 1, {95, 0}, {95, 0}},
                          {"BerkeleyLib.pas", 1, {895, 0}, {895, 0}},
                          {"Project1.dpr", 5, {19, 2332}, {25, 2396}}});
}

TEST_F(RealMaps, WarningsForMapsTheBuildCannotUse) {
  struct Case {
    const char* map;
    HostVersion version;
    MapWarning warning;
  };
  const Case cases[] = {
      {"thehoudini_Project1_v1.map", HostVersion::V5, MapWarning::Corrupted},     // LF line ends
      {"wirlsawyer_BCB_segments_only_Project1.map", HostVersion::V5, MapWarning::NotDetailed},
      {"bratpidd_Project1.map", HostVersion::V3, MapWarning::Corrupted},          // resource list inside the part
  };
  for (const Case& c : cases) {
    const AppendReport report = Build(c.map, c.version);
    ASSERT_TRUE(report.problem) << c.map;
    EXPECT_EQ(report.problem->warning, c.warning) << c.map;
    // The file must still be the two bytes that Build wrote, so a map with a problem appends
    // nothing.
    EXPECT_EQ(test::ReadBytes(exe_), "MZ") << c.map;
  }
}

}  // namespace
}  // namespace linetable
