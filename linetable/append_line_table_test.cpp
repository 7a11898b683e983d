#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "linetable/line_table.h"
#include "linetable/module_paths.h"
#include "linetable/test_support.h"

namespace linetable {
namespace {

using testing::Bytes;
using testing::MakeMap;
using testing::MapSection;
using testing::ReadFile;
using testing::RecordedBoxes;
using testing::ScratchDir;
using testing::WriteFile;

const Bytes kExe = {'M', 'Z', 0x90, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00};

class Append : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(exe_, kExe); }

  AppendReport Run(const std::vector<std::string>& dlls = {}, HostVersion version = HostVersion::V5) {
    return AppendLineTable(exe_, dlls, version, boxes_);
  }
  // The executable must be exactly as the test wrote it.
  void ExpectExeUnchanged() { EXPECT_EQ(ReadFile(exe_), kExe); }

  ScratchDir dir_;
  std::string exe_ = dir_.Path("Demo.exe");
  RecordedBoxes boxes_;
};

const std::vector<MapSection> kDemo = {
    {"Unit1", "Unit1.pas", {{28, 0x44F24}, {29, 0x44F40}, {30, 0x44F48}}},
    {"Demo", "C:\\Work\\Demo.dpr", {{5, 0x45000}, {6, 0x45010}}}};

TEST_F(Append, AppendsOneTableAfterTheExecutableBytes) {
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo));
  const AppendReport report = Run();
  EXPECT_EQ(report.result, AppendResult::Appended);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(report.mapsRead, std::vector<std::string>{dir_.Path("Demo.map")});

  const Bytes file = ReadFile(exe_);
  ASSERT_EQ(file.size(), kExe.size() + report.tableBytes);
  EXPECT_TRUE(std::equal(kExe.begin(), kExe.end(), file.begin())) << "the executable's own bytes changed";
  const auto table = DecodeLineTable(file);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->blockOffset, kExe.size());
  ASSERT_EQ(table->modules.size(), 1u);
  const ModuleRecord& module = table->modules[0];
  EXPECT_EQ(module.name, "Demo.dpr");
  ASSERT_EQ(module.sections.size(), 2u);
  EXPECT_EQ(module.sections[1].fileName, "Demo.dpr");
  // S: leading filler, the module record (name, size field, sections) and its filler (3 codes).
  EXPECT_EQ(table->totalSize, kLeadingFillerSize + 1 + 8 + 4 + module.size + 3 * kFillerPerDeltaCode);
  EXPECT_FALSE(NeedsLineTable(exe_));
}

// testdata/small_tabled.exe is "MZ" with the table of testdata/small.map appended, kept as
// the reference of the layout: any change to the bytes written shows here.
TEST_F(Append, SmallMapGivesTheReferenceBytes) {
  const std::string exe = dir_.Path("small.exe");
  WriteFile(exe, "MZ");
  WriteFile(dir_.Path("small.map"), testing::ReadText("testdata/small.map"));
  ASSERT_EQ(AppendLineTable(exe, {}, HostVersion::V5, boxes_).result, AppendResult::Appended);
  EXPECT_EQ(ReadFile(exe), ReadFile("testdata/small_tabled.exe"));
}

TEST_F(Append, ModulesStandInBuildOrderWithOneFillerAndOneTrailer) {
  std::filesystem::create_directory(dir_.Path("dlls"));
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo));
  WriteFile(dir_.Path("dlls/Tools.map"), MakeMap({{"Tools", "Tools.dpr", {{3, 0x100}}}}));
  WriteFile(dir_.Path("Extra.map"), MakeMap({{"Extra", "Extra.dpr", {{4, 0x200}, {5, 0x210}}}}));
  const AppendReport report = Run({dir_.Path("dlls/Tools.dpr"), dir_.Path("Extra.dpr")});
  ASSERT_EQ(report.result, AppendResult::Appended);
  EXPECT_EQ(report.mapsRead, (std::vector<std::string>{dir_.Path("Demo.map"), dir_.Path("dlls/Tools.map"),
                                                        dir_.Path("Extra.map")}));
  const Bytes file = ReadFile(exe_);
  const auto table = DecodeLineTable(file);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->modules.size(), 3u);
  EXPECT_EQ(table->modules[0].name, "Demo.dpr");
  EXPECT_EQ(table->modules[1].name, "Tools.dpr");
  EXPECT_EQ(table->modules[2].name, "Extra.dpr");
  EXPECT_EQ(table->modules[2].sections.at(0).entries.at(1).address, 0x210u);
  EXPECT_EQ(file.size(), kExe.size() + table->totalSize + 8) << "one trailer";
  EXPECT_EQ(table->modules[0].offset, kLeadingFillerSize) << "one leading filler";
}

struct WarnCase {
  const char* name;
  std::function<void(ScratchDir&)> setUp;
  int warning;
  const char* mapAbout;  // the map the warning names
  HostVersion version = HostVersion::V5;
};

class AppendWarnings : public Append, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(AppendWarnings, ShowOneBoxAndLeaveTheExecutableUnchanged) {
  const WarnCase& c = GetParam();
  c.setUp(dir_);
  const AppendReport report = Run({dir_.Path("Tools.dpr")}, c.version);
  EXPECT_EQ(report.result, AppendResult::Warned);
  EXPECT_EQ(report.warning, c.warning);
  EXPECT_EQ(report.warningPath, dir_.Path(c.mapAbout));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, MapWarningText(c.warning));
  EXPECT_EQ(boxes_.shown[0].caption, "Warning.");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(boxes_.shown[0].buttons, platform::MessageButtons::Ok);
  ExpectExeUnchanged();
}

void GoodMaps(ScratchDir& d) {
  WriteFile(d.Path("Demo.map"), MakeMap(kDemo));
  WriteFile(d.Path("Tools.map"), MakeMap(kDemo));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, AppendWarnings,
    ::testing::Values(
        WarnCase{"ExecutableMapMissing", [](ScratchDir& d) { WriteFile(d.Path("Tools.map"), MakeMap(kDemo)); },
                 kWarnNotDetailed, "Demo.map"},
        WarnCase{"DllMapMissing", [](ScratchDir& d) { WriteFile(d.Path("Demo.map"), MakeMap(kDemo)); },
                 kWarnNotDetailed, "Tools.map"},
        WarnCase{"MapIsAFolder",
                 [](ScratchDir& d) {
                   std::filesystem::create_directory(d.Path("Demo.map"));
                   WriteFile(d.Path("Tools.map"), MakeMap(kDemo));
                 },
                 kWarnNotDetailed, "Demo.map"},
        WarnCase{"EmptyMap",
                 [](ScratchDir& d) {
                   GoodMaps(d);
                   WriteFile(d.Path("Demo.map"), "");
                 },
                 kWarnNotDetailed, "Demo.map"},
        WarnCase{"MapNotDetailed",
                 [](ScratchDir& d) {
                   GoodMaps(d);
                   WriteFile(d.Path("Tools.map"), " Start Length Name Class\r\nBound resource files\r\n");
                 },
                 kWarnNotDetailed, "Tools.map"},
        WarnCase{"NoV5EndMarker",
                 [](ScratchDir& d) {
                   GoodMaps(d);
                   WriteFile(d.Path("Demo.map"), MakeMap(kDemo, "Program entry point at"));
                 },
                 kWarnCorrupted, "Demo.map"},
        WarnCase{"NoV3EndMarker",
                 [](ScratchDir& d) {
                   GoodMaps(d);
                   std::string map = MakeMap(kDemo, "Program entry point at");
                   map.resize(map.find("Program entry point at"));
                   WriteFile(d.Path("Demo.map"), map + "Bound resource files\r\n");
                 },
                 kWarnCorrupted, "Demo.map", HostVersion::V3},
        WarnCase{"MalformedDllMap",
                 [](ScratchDir& d) {
                   GoodMaps(d);
                   std::string map = MakeMap(kDemo);
                   map.insert(map.find("Line numbers for ") + 50, "\n");
                   WriteFile(d.Path("Tools.map"), map);
                 },
                 kWarnCorrupted, "Tools.map"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Append, V3ReadsUpToItsOwnMarker) {
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo, "Program entry point at"));
  EXPECT_EQ(Run({}, HostVersion::V3).result, AppendResult::Appended);
}

TEST_F(Append, TrailerCheckDecidesWhetherToBuild) {
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo));
  // No file at the path: nothing done, nothing shown.
  const std::string missing = dir_.Path("Missing.exe");
  EXPECT_FALSE(NeedsLineTable(missing));
  EXPECT_EQ(AppendLineTable(missing, {}, HostVersion::V5, boxes_).result, AppendResult::NotNeeded);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(NeedsLineTable(dir_.Path("")));  // a folder is not an executable

  // Files shorter than four bytes cannot end with the magic.
  for (const Bytes& tiny : {Bytes{}, Bytes{0x7B}, Bytes{0x7B, 0xC2, 0x04}}) {
    WriteFile(exe_, tiny);
    EXPECT_TRUE(NeedsLineTable(exe_)) << tiny.size();
  }

  // Ending with the magic: no second table.
  WriteFile(exe_, Bytes{'M', 'Z', 0x7B, 0xC2, 0x04, 0x00});
  EXPECT_EQ(Run().result, AppendResult::NotNeeded);
  EXPECT_EQ(ReadFile(exe_).size(), 6u);
  WriteFile(exe_, kExe);
  ASSERT_EQ(Run().result, AppendResult::Appended);
  const std::size_t once = ReadFile(exe_).size();
  EXPECT_EQ(Run().result, AppendResult::NotNeeded);
  EXPECT_EQ(ReadFile(exe_).size(), once);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(Append, ConversionErrorNamesTheMapLineAndLeavesTheExecutableUnchanged) {
  std::string map = MakeMap(kDemo);
  const std::size_t bad = map.find("00044F40");
  map.replace(bad, 8, "00044G40");
  WriteFile(dir_.Path("Demo.map"), map);
  const auto mapLine = 1 + std::count(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
  try {
    Run();
    ADD_FAILURE() << "no conversion error";
  } catch (const platform::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), dir_.Path("Demo.map") + ":" + std::to_string(mapLine) +
                                         ": entry 2: address \"00044G40\" is not hexadecimal");
  }
  EXPECT_TRUE(boxes_.shown.empty());
  ExpectExeUnchanged();
}

TEST_F(Append, UnopenableExecutableIsAFileOpenError) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo));
  std::filesystem::permissions(exe_, std::filesystem::perms::owner_read);
  EXPECT_THROW(Run(), platform::FileOpenError);  // readable for the check, not writable at the end
  std::filesystem::permissions(exe_, std::filesystem::perms::none);
  EXPECT_THROW(NeedsLineTable(exe_), platform::FileOpenError);
  std::filesystem::permissions(exe_, std::filesystem::perms::owner_all);
  ExpectExeUnchanged();
}

// The file-size limit makes the append fail part-way, as a full disk would. Run in a child so
// the limit does not reach the test program.
TEST_F(Append, FailedAppendCutsTheExecutableBackToItsFormerSize) {
  WriteFile(dir_.Path("Demo.map"), MakeMap(kDemo));
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kExe.size() + 4096, kExe.size() + 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    RecordedBoxes boxes;
    try {
      AppendLineTable(exe_, {}, HostVersion::V5, boxes);
      _exit(11);
    } catch (const platform::WriteError& e) {
      _exit(e.path() == exe_ && std::string(e.what()).find("File too large") != std::string::npos ? 0 : 12);
    } catch (...) {
      _exit(13);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "11: no error, 12: wrong error text, 13: wrong error type";
  ExpectExeUnchanged();
}

// Random sections and entries through the whole build and back: every line comes back in its
// low 16 bits, every address as the previous one plus the low 16 bits of the step.
TEST_F(Append, GeneratedMapsRoundTrip) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    std::vector<MapSection> sections;
    const int sectionCount = std::uniform_int_distribution<int>(1, 12)(random);
    for (int s = 0; s < sectionCount; ++s) {
      MapSection section{"U" + std::to_string(s), "U" + std::to_string(s) + ".pas", {}};
      const int entries = std::uniform_int_distribution<int>(1, 300)(random);
      std::int64_t line = std::uniform_int_distribution<int>(1, 999999)(random);
      std::uint32_t address = random();
      for (int e = 0; e < entries; ++e) {
        section.entries.push_back({line, address});
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        line = std::clamp<std::int64_t>(line + (kind < 6 ? kind % 4 : std::uniform_int_distribution<int>(-2000, 2000)(random)), 0, 999999);
        address += kind < 5 ? kind * 11 : kind < 8 ? std::uniform_int_distribution<std::uint32_t>(0, 20000)(random) : random();
      }
      sections.push_back(section);
    }
    WriteFile(exe_, kExe);
    WriteFile(dir_.Path("Demo.map"), MakeMap(sections));
    ASSERT_EQ(Run().result, AppendResult::Appended);
    const auto table = ReadLineTable(exe_);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->modules.size(), 1u);
    const auto& decoded = table->modules[0].sections;
    ASSERT_EQ(decoded.size(), sections.size());
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const auto& written = sections[s].entries;
      ASSERT_EQ(decoded[s].entries.size(), written.size());
      std::uint32_t expectedAddress = written[0].address;
      for (std::size_t e = 0; e < written.size(); ++e) {
        if (e > 0) expectedAddress += static_cast<std::uint16_t>(written[e].address - written[e - 1].address);
        ASSERT_EQ(decoded[s].entries[e].line, written[e].line & 0xFFFF) << round << "/" << s << "/" << e;
        ASSERT_EQ(decoded[s].entries[e].address, expectedAddress) << round << "/" << s << "/" << e;
      }
    }
  }
}

TEST(ModulePaths, NamesAndMapPathsComeFromTheModulePath) {
  struct Case {
    const char* path;
    const char* module;
    const char* map;
  };
  const Case cases[] = {
      {"C:\\Work\\Demo.exe", "Demo.dpr", "C:\\Work\\Demo.map"},
      {"C:\\Work\\Tools.dpr", "Tools.dpr", "C:\\Work\\Tools.map"},
      {"/home/dev/Demo.exe", "Demo.dpr", "/home/dev/Demo.map"},
      {"D:Demo.exe", "Demo.dpr", "D:Demo.map"},
      {"Demo.x", "Demdpr", "Demmap"},  // three characters go, whatever the extension
      {"exe", "dpr", "map"},
      {"C:\\a", "dpr", "Cmap"},
      {"", "dpr", "map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModuleNameFor(c.path), c.module) << c.path;
    EXPECT_EQ(MapPathFor(c.path), c.map) << c.path;
  }
}

}  // namespace
}  // namespace linetable
