/*
 * Runs the whole build on real files in a temporary folder: a small executable and its maps are
 * written, AppendLineTable runs, and the executable is read back and decoded. The tests cover the
 * layout and order of what is appended, the trailer check that prevents a second table, and the
 * failures, after which the executable's bytes are compared with those first written. Failures
 * come in two forms, a problem in the report for an unusable map and an exception for a bad number
 * or an executable that cannot be opened, read or written. The last test checks only how module
 * names and map paths are derived from a path.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <random>

#include "linetable/line_table.h"
#include "linetable/module_paths.h"
#include "linetable/testing/map_files.h"
#include "platform/files/file_faults.h"
#include "platform/testing/files.h"

namespace linetable {
namespace {

using test::Bytes;
using test::MakeMap;
using test::MapSection;
using test::ReadByteVector;
using test::TempFolder;
using test::WriteBytes;

// Ten bytes that do not end with the magic, so a build has work to do. The length matters below:
// the trailer check reads at offset 10 - 4 = 6.
const Bytes kExe = {'M', 'Z', 0x90, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00};

// Gives each test its own folder with a fresh executable but no map, so a test writes the maps it
// needs before it calls Run.
class Append : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(exe_, kExe); }

  AppendReport Run(const std::vector<std::string>& dlls = {}, HostVersion version = HostVersion::V5) {
    return AppendLineTable(exe_, dlls, version);
  }
  // The executable must be exactly as the test wrote it.
  void ExpectExeUnchanged() { EXPECT_EQ(ReadByteVector(exe_), kExe); }

  // Declared before exe_, whose initializer calls dir_.Path; members are initialized in the order
  // of their declaration.
  TempFolder dir_;
  std::string exe_ = dir_.Path("Demo.exe");
};

// Two sections with 3 + 2 = 5 entries, the counts the reports are checked against. One file name
// carries a folder, to show that only the name itself reaches the table.
const std::vector<MapSection> kDemo = {
    {"Unit1", "Unit1.pas", {{28, 0x44F24}, {29, 0x44F40}, {30, 0x44F48}}},
    {"Demo", "C:\\Work\\Demo.dpr", {{5, 0x45000}, {6, 0x45010}}}};

TEST_F(Append, AppendsOneTableAfterTheExecutableBytes) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  const AppendReport report = Run();
  EXPECT_EQ(report.result, AppendResult::Appended);
  EXPECT_EQ(report.mapsRead, std::vector<std::string>{dir_.Path("Demo.map")});

  const Bytes file = ReadByteVector(exe_);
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
  // The report tells what was appended without reading it back.
  EXPECT_EQ(report.tableBytes, table->totalSize + 8u);
  EXPECT_EQ(report.modules, 1u);
  EXPECT_EQ(report.sections, 2u);
  EXPECT_EQ(report.entries, 5u);
}

// testdata/small_tabled.exe is "MZ" with the table of testdata/small.map appended, kept as
// the reference of the layout: any change to the bytes written shows here.
TEST_F(Append, SmallMapGivesTheReferenceBytes) {
  // The file name is part of the expected bytes: it becomes the module name small.dpr in the
  // record and also selects small.map. Two bytes are enough for an executable here, since a file
  // under four bytes counts as having no table.
  const std::string exe = dir_.Path("small.exe");
  WriteBytes(exe, "MZ");
  WriteBytes(dir_.Path("small.map"), test::ReadBytes("testdata/small.map"));
  ASSERT_EQ(AppendLineTable(exe, {}, HostVersion::V5).result, AppendResult::Appended);
  // The testdata paths are relative, so the test must run from the folder that holds testdata.
  EXPECT_EQ(ReadByteVector(exe), ReadByteVector("testdata/small_tabled.exe"));
}

TEST_F(Append, ModulesStandInBuildOrderWithOneFillerAndOneTrailer) {
  std::filesystem::create_directory(dir_.Path("dlls"));
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  WriteBytes(dir_.Path("dlls/Tools.map"), MakeMap({{"Tools", "Tools.dpr", {{3, 0x100}}}}));
  WriteBytes(dir_.Path("Extra.map"), MakeMap({{"Extra", "Extra.dpr", {{4, 0x200}, {5, 0x210}}}}));
  // Neither .dpr file exists. The build takes only a map path and a module name from each project
  // path, and the executable's own map is read before those of the projects.
  const AppendReport report = Run({dir_.Path("dlls/Tools.dpr"), dir_.Path("Extra.dpr")});
  ASSERT_EQ(report.result, AppendResult::Appended);
  EXPECT_EQ(report.mapsRead, (std::vector<std::string>{dir_.Path("Demo.map"), dir_.Path("dlls/Tools.map"),
                                                        dir_.Path("Extra.map")}));
  EXPECT_EQ(report.modules, 3u);
  // The sum over the three maps is 2 + 1 + 1 sections, and 5 + 1 + 2 entries below.
  EXPECT_EQ(report.sections, 4u) << "the records written, not the headers read";
  EXPECT_EQ(report.entries, 8u);
  const Bytes file = ReadByteVector(exe_);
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

// One way to make a map unusable and the problem it must give. setUp runs after the fixture has
// written the executable; detailHas is matched as a part of the text, so the wording around it may
// change.
struct WarnCase {
  const char* name;
  std::function<void(TempFolder&)> setUp;
  MapWarning warning;
  const char* mapAbout;  // the map the problem names
  const char* detailHas;  // a part of what the problem says was wrong
  HostVersion version = HostVersion::V5;
};

class AppendWarnings : public Append, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(AppendWarnings, GiveOneProblemAndLeaveTheExecutableUnchanged) {
  const WarnCase& c = GetParam();
  c.setUp(dir_);
  // Each case builds with one DLL project, so setUp has to account for both Demo.map and
  // Tools.map. The first problem ends the build, and Demo.map is read first: a case about
  // Tools.map therefore needs a good Demo.map.
  const AppendReport report = Run({dir_.Path("Tools.dpr")}, c.version);
  EXPECT_EQ(report.result, AppendResult::Problem);
  ASSERT_TRUE(report.problem);
  EXPECT_EQ(report.problem->warning, c.warning);
  EXPECT_EQ(report.problem->map, dir_.Path(c.mapAbout));
  EXPECT_NE(report.problem->detail.find(c.detailHas), std::string::npos) << report.problem->detail;
  ExpectExeUnchanged();
}

// Starting point for cases that then overwrite one map. The cases that put a folder, a pipe or a
// link at Demo.map write only Tools.map, because those calls need the name to be free.
void GoodMaps(TempFolder& d) {
  WriteBytes(d.Path("Demo.map"), MakeMap(kDemo));
  WriteBytes(d.Path("Tools.map"), MakeMap(kDemo));
}

// The lambda at the end turns each case's name into the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Maps, AppendWarnings,
    ::testing::Values(
        WarnCase{"ExecutableMapMissing", [](TempFolder& d) { WriteBytes(d.Path("Tools.map"), MakeMap(kDemo)); },
                 MapWarning::NotDetailed, "Demo.map", "no such file"},
        WarnCase{"DllMapMissing", [](TempFolder& d) { WriteBytes(d.Path("Demo.map"), MakeMap(kDemo)); },
                 MapWarning::NotDetailed, "Tools.map", "no such file"},
        WarnCase{"MapIsAFolder",
                 [](TempFolder& d) {
                   std::filesystem::create_directory(d.Path("Demo.map"));
                   WriteBytes(d.Path("Tools.map"), MakeMap(kDemo));
                 },
                 MapWarning::NotDetailed, "Demo.map", "folder"},
        WarnCase{"MapIsANamedPipe",  // opened without waiting for a writer, and refused
                 [](TempFolder& d) {
                   // ASSERT_EQ returns from this lambda only, not from the test; it is allowed
                   // here because the lambda returns void.
                   ASSERT_EQ(::mkfifo(d.Path("Demo.map").c_str(), 0600), 0);
                   WriteBytes(d.Path("Tools.map"), MakeMap(kDemo));
                 },
                 MapWarning::NotDetailed, "Demo.map", "named pipe"},
        WarnCase{"MapIsALoopOfLinks",
                 [](TempFolder& d) {
                   // The link points to itself, so following it never reaches a file.
                   std::filesystem::create_symlink(d.Path("Demo.map"), d.Path("Demo.map"));
                   WriteBytes(d.Path("Tools.map"), MakeMap(kDemo));
                 },
                 MapWarning::NotDetailed, "Demo.map", "loop of symbolic links"},
        WarnCase{"EmptyMap",
                 [](TempFolder& d) {
                   GoodMaps(d);
                   WriteBytes(d.Path("Demo.map"), "");
                 },
                 MapWarning::NotDetailed, "Demo.map", "not a detailed map"},
        WarnCase{"MapNotDetailed",
                 [](TempFolder& d) {
                   GoodMaps(d);
                   // The end marker alone does not make a map detailed: without any line-number
                   // section the answer is NotDetailed, not Corrupted.
                   WriteBytes(d.Path("Tools.map"), " Start Length Name Class\r\nBound resource files\r\n");
                 },
                 MapWarning::NotDetailed, "Tools.map", "not a detailed map"},
        WarnCase{"NoV5EndMarker",
                 [](TempFolder& d) {
                   GoodMaps(d);
                   // Good sections, but closed by the V3 marker while the build reads as V5. The
                   // same map is accepted under V3 in V3ReadsUpToItsOwnMarker.
                   WriteBytes(d.Path("Demo.map"), MakeMap(kDemo, "Program entry point at"));
                 },
                 MapWarning::Corrupted, "Demo.map", "no \"Bound resource files\""},
        WarnCase{"NoV3EndMarker",
                 [](TempFolder& d) {
                   GoodMaps(d);
                   std::string map = MakeMap(kDemo, "Program entry point at");
                   // Cuts the map just before the V3 marker and then ends it with the V5 one, so
                   // that a V3 build finds every section but not its own marker.
                   map.resize(map.find("Program entry point at"));
                   WriteBytes(d.Path("Demo.map"), map + "Bound resource files\r\n");
                 },
                 MapWarning::Corrupted, "Demo.map", "no \"Program entry point at\"", HostVersion::V3},
        WarnCase{"MalformedDllMap",
                 [](TempFolder& d) {
                   GoodMaps(d);
                   std::string map = MakeMap(kDemo);
                   // A stray line feed 50 characters after the start of the first header leaves a
                   // line the scan cannot place. The map still has sections, so the warning is
                   // Corrupted.
                   map.insert(map.find("Line numbers for ") + 50, "\n");
                   WriteBytes(d.Path("Tools.map"), map);
                 },
                 MapWarning::Corrupted, "Tools.map", "neither a section header nor entries"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Append, V3ReadsUpToItsOwnMarker) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo, "Program entry point at"));
  EXPECT_EQ(Run({}, HostVersion::V3).result, AppendResult::Appended);
}

TEST_F(Append, TrailerCheckDecidesWhetherToBuild) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  // No file at the path: nothing done, nothing shown.
  const std::string missing = dir_.Path("Missing.exe");
  EXPECT_FALSE(NeedsLineTable(missing));
  EXPECT_EQ(AppendLineTable(missing, {}, HostVersion::V5).result, AppendResult::NotNeeded);
  // The check and the build must not create the file they look for.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(NeedsLineTable(dir_.Path("")));  // a folder is not an executable

  // Files shorter than four bytes cannot end with the magic.
  for (const Bytes& tiny : {Bytes{}, Bytes{0x7B}, Bytes{0x7B, 0xC2, 0x04}}) {
    // The third of these is the magic without its last byte, the closest a short file comes to a
    // match.
    WriteBytes(exe_, tiny);
    EXPECT_TRUE(NeedsLineTable(exe_)) << tiny.size();
  }

  // Ending with the magic: no second table.
  WriteBytes(exe_, Bytes{'M', 'Z', 0x7B, 0xC2, 0x04, 0x00});
  // Demo.map is good, so only the last four bytes can have stopped this build; no table in front
  // of them is needed for that.
  EXPECT_EQ(Run().result, AppendResult::NotNeeded);
  EXPECT_EQ(ReadByteVector(exe_).size(), 6u);
  WriteBytes(exe_, kExe);
  // The same check against a trailer the build itself wrote: the second run must leave the size as
  // it was.
  ASSERT_EQ(Run().result, AppendResult::Appended);
  const std::size_t once = ReadByteVector(exe_).size();
  EXPECT_EQ(Run().result, AppendResult::NotNeeded);
  EXPECT_EQ(ReadByteVector(exe_).size(), once);
}

TEST_F(Append, ConversionErrorNamesTheMapLineAndLeavesTheExecutableUnchanged) {
  std::string map = MakeMap(kDemo);
  const std::size_t bad = map.find("00044F40");
  // The replacement has the same length, so nothing else in the map moves and the line counted
  // from `bad` stays right. The address is the second entry of Unit1, hence "entry 2" in the
  // message.
  map.replace(bad, 8, "00044G40");
  WriteBytes(dir_.Path("Demo.map"), map);
  // Lines count from 1: the line feeds before the bad address, plus one.
  const auto mapLine = 1 + std::count(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
  try {
    Run();
    ADD_FAILURE() << "no conversion error";
  } catch (const platform::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), dir_.Path("Demo.map") + ":" + std::to_string(mapLine) +
                                         ": entry 2: address \"00044G40\" is not hexadecimal");
  }
  ExpectExeUnchanged();
}

// The system's refusals come through the platform's fault hook, which stops root as well.
TEST_F(Append, UnopenableExecutableIsAFileOpenError) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  // The faults are one setting shared by the whole process, so they are cleared on every way out
  // of the test; a fault left set would reach the tests that follow.
  struct ClearFaults {
    ~ClearFaults() { platform::TestFileFaults() = {}; }
  } clear;
  // Here the check and the map pass and only the append at the end is refused; with refuseOpenOf
  // below, the build stops at its first step.
  platform::TestFileFaults().refuseWriteTo = exe_;  // readable for the check, not writable at the end
  EXPECT_THROW(Run(), platform::FileOpenError);
  platform::TestFileFaults() = {};
  platform::TestFileFaults().refuseOpenOf = exe_;
  EXPECT_THROW(NeedsLineTable(exe_), platform::FileOpenError);
  EXPECT_THROW(Run(), platform::FileOpenError);
  platform::TestFileFaults() = {};
  ExpectExeUnchanged();
}

// A read of the last four bytes that fails is an error about opening the executable that keeps
// the read's error, and names the executable once.
TEST_F(Append, UnreadableTrailerIsAFileOpenErrorKeepingTheRead) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  struct ClearFaults {
    ~ClearFaults() { platform::TestFileFaults() = {}; }
  } clear;
  platform::TestFileFaults().failReadOf = exe_;
  // Both callers of the trailer check must turn the failed read into the same error.
  for (const auto& attempt : std::vector<std::function<void()>>{[&] { NeedsLineTable(exe_); }, [&] { Run(); }}) {
    try {
      attempt();
      ADD_FAILURE() << "the trailer was read";
    } catch (const TrailerUnreadable& e) {
      // Binding to the base class shows that a caller who handles only FileOpenError catches this
      // error too.
      const platform::FileOpenError& opening = e;
      EXPECT_EQ(opening.path(), exe_);
      EXPECT_EQ(e.cause().path(), exe_);
      EXPECT_EQ(e.cause().reason(), "cannot read at offset 6: " + platform::ErrnoText(EIO));
      // The text is built from the cause's reason, not from its what(), which is why the path
      // stands in it once.
      EXPECT_EQ(std::string(e.what()), exe_ + ": cannot read its last four bytes: " + e.cause().reason());
    }
  }
  platform::TestFileFaults() = {};
  ExpectExeUnchanged();
}

// No memory for a map is a problem with that map (warning 1), not an error about the executable.
TEST_F(Append, NoMemoryForAMapNamesTheMap) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  struct ClearFaults {
    ~ClearFaults() { platform::TestFileFaults() = {}; }
  } clear;
  platform::TestFileFaults().noMemoryFor = dir_.Path("Demo.map");
  // Run must return here: the failed read of a map is caught while scanning and becomes a problem
  // in the report.
  const AppendReport report = Run();
  ASSERT_TRUE(report.problem);
  EXPECT_EQ(report.problem->warning, MapWarning::Unreadable);
  EXPECT_EQ(report.problem->map, dir_.Path("Demo.map"));
  EXPECT_NE(report.problem->detail.find("not enough memory"), std::string::npos) << report.problem->detail;
  ExpectExeUnchanged();
}

// Only a regular file is an executable to append to: a pipe would block the check, and a
// device (a link to /dev/null) would swallow the table and read back nothing.
TEST_F(Append, ExecutableThatIsNoRegularFileIsAFileOpenError) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  // mkfifo and create_symlink both fail on a name that is taken, so the earlier file is removed
  // before each.
  std::filesystem::remove(exe_);
  ASSERT_EQ(::mkfifo(exe_.c_str(), 0600), 0);
  EXPECT_THROW(Run(), platform::FileOpenError);
  std::filesystem::remove(exe_);
  std::filesystem::create_symlink("/dev/null", exe_);
  try {
    Run();
    ADD_FAILURE() << "appended to /dev/null";
  } catch (const platform::FileOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("a device"), std::string::npos) << e.what();
  }
}

// Two builds of the same executable at once: the second waits for the first and then finds
// the table, so exactly one table is appended.
TEST_F(Append, TwoBuildsAtOnceAppendOneTable) {
  // 40 sections of 2000 entries, 80000 in all, keep a build busy long enough for the other to
  // start meanwhile. Addresses within a section reach 1999 * 16 = 31984, below the step of 100000
  // between sections, so sections do not overlap.
  std::vector<MapSection> big;
  for (int s = 0; s < 40; ++s) {
    MapSection section{"U" + std::to_string(s), "U.pas", {}};
    for (int e = 0; e < 2000; ++e) section.entries.push_back({e, static_cast<std::uint32_t>(s * 100000 + e * 16)});
    big.push_back(section);
  }
  WriteBytes(dir_.Path("Demo.map"), MakeMap(big));
  // Nothing forces the two builds to overlap, so several rounds give them more chances. Each round
  // starts from an executable without a table.
  for (int round = 0; round < 5; ++round) {
    WriteBytes(exe_, kExe);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        try {
          // NotNeeded counts as success, since the build that comes second must end that way.
          // _exit leaves the child at once, so it neither goes on with the test nor runs the test
          // program's exit handlers.
          _exit(AppendLineTable(exe_, {}, HostVersion::V5).result == AppendResult::Problem ? 2 : 0);
        } catch (...) {
          _exit(3);
        }
      }
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Bytes file = ReadByteVector(exe_);
    const auto table = DecodeLineTable(file);
    ASSERT_TRUE(table) << round;
    // Decoding starts from the end of the file, so after a second append the block found would
    // begin behind the first table and not at offset 10.
    EXPECT_EQ(table->blockOffset, kExe.size()) << "a second table in round " << round;
  }
}

// The file-size limit makes the append fail part-way, as a full disk would. Run in a child so
// the limit does not reach the test program.
TEST_F(Append, FailedAppendCutsTheExecutableBackToItsFormerSize) {
  WriteBytes(dir_.Path("Demo.map"), MakeMap(kDemo));
  // The limit leaves room for 4096 bytes of table, so the append begins and then fails. It works
  // only while the table of kDemo is larger than that; a smaller one would fit and give 11.
  const int result = platform::test::RunWithFileSizeLimit(kExe.size() + 4096, [&] {
    try {
      AppendLineTable(exe_, {}, HostVersion::V5);
      return 11;
    } catch (const platform::WriteError& e) {
      return e.path() == exe_ && std::string(e.what()).find("File too large") != std::string::npos ? 0 : 12;
    } catch (...) {
      return 13;
    }
  });
  EXPECT_EQ(result, 0) << "11: no error, 12: wrong error text, 13: wrong error type, -1: no normal end";
  // Checked in the parent, after the child has ended: the part already written must be gone again.
  ExpectExeUnchanged();
}

// Random sections and entries through the whole build and back: every line comes back in its
// low 16 bits, every address as the previous one plus the low 16 bits of the step.
TEST_F(Append, GeneratedMapsRoundTrip) {
  // A fixed seed, so that a failing round can be repeated.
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
        // Kinds 0 to 5 step forward by 0 to 3 lines, the others by up to 2000 either way. The
        // clamp keeps the line from going negative or past six digits.
        line = std::clamp<std::int64_t>(line + (kind < 6 ? kind % 4 : std::uniform_int_distribution<int>(-2000, 2000)(random)), 0, 999999);
        // Kinds 0 to 4 give steps of 0 to 44, 5 to 7 steps up to 20000, and 8 and 9 any 32-bit
        // step, which may wrap and so act as a step back.
        address += kind < 5 ? kind * 11 : kind < 8 ? std::uniform_int_distribution<std::uint32_t>(0, 20000)(random) : random();
      }
      sections.push_back(section);
    }
    // Without this the table from the round before would make Run return NotNeeded.
    WriteBytes(exe_, kExe);
    WriteBytes(dir_.Path("Demo.map"), MakeMap(sections));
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
        // What a step loses stays lost for the rest of the section, so the sum is carried along
        // instead of compared with the written address. A step of 0x12345 adds 0x2345, and a step
        // of -16 adds 0xFFF0.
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
  // The map path drops three characters from the whole path, the module name from the part after
  // the last separator or drive colon. So "C:\a" gives "Cmap" but "dpr", and a path shorter than
  // three characters leaves just the new ending.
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
