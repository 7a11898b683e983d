// The bundled example compiled with Free Pascal through the stand-in host and the real package
// builds: the uses-clause edit, the appended line table checked against the program's own line
// information, the exception's address resolved, and the ways a compile can go wrong.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "linetable/line_index.h"
#include "linetable/line_table.h"
#include "platform/testing/files.h"
#include "platform/testing/run_program.h"

namespace {

namespace fs = std::filesystem;
using platform::test::ProgramResult;
using platform::test::ReadBytes;

// Runs argv[0] (looked up in PATH) in `folder`, its standard output and error together in `out`.
ProgramResult RunProcess(const std::vector<std::string>& argv, const fs::path& folder) {
  platform::test::ProgramRun run(argv);
  run.folder = folder;
  run.errorIntoOutput = true;
  return platform::test::RunProgram(run);
}

bool OnPath(const char* tool) { return RunProcess({"sh", "-c", std::string("command -v ") + tool}, ".").exitCode == 0; }

// The 1-based number of the first line of `path` that holds `needle`.
int LineOf(const fs::path& path, const std::string& needle) {
  std::istringstream text(ReadBytes(path));
  std::string line;
  for (int n = 1; std::getline(text, line); ++n)
    if (line.find(needle) != std::string::npos) return n;
  return 0;
}

// A fresh copy of the example in a temporary folder, and the host run on it.
class ExampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing tool fails the test (./run installs them); QH_ALLOW_SKIP=1 lets it skip.
    for (const char* tool : {"fpc", "objdump", "addr2line"}) {
      if (OnPath(tool)) continue;
      const char* allowSkip = std::getenv("QH_ALLOW_SKIP");
      if (allowSkip != nullptr && std::string(allowSkip) == "1")
        GTEST_SKIP() << tool << " is not installed";
      FAIL() << tool << " is not installed (./run installs it; QH_ALLOW_SKIP=1 lets it skip)";
    }
    project_ = temp_.path() / "demo";
    fs::copy(QH_EXAMPLE_DIR, project_, fs::copy_options::recursive);
    original_ = ReadBytes(project_ / "Demo.dpr");
  }

  // The example's compile command, with map writer options and a shell tail.
  static std::string Compile(const std::string& mapOptions = "", const std::string& tail = "") {
    return "sh compile.sh '" QH_DWARF2MAP "' " + mapOptions + tail;
  }

  ProgramResult Host(const std::string& log, const std::string& command, int package = 5,
               std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{QH_HOST, "--package", std::to_string(package), "--root",
                                  temp_.Path("root"), "--log", log};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (const char* arg : {"build", "Demo.dpr", "--compile"}) argv.push_back(arg);
    argv.push_back(command);
    return RunProcess(argv, project_);
  }

  fs::path exe() const { return project_ / "Demo.exe"; }

  platform::test::TempFolder temp_;
  fs::path project_;
  std::string original_;
};

TEST_F(ExampleTest, AppendedTableAgreesWithTheProgramsLineInformation) {
  ProgramResult build = Host("on", Compile());
  ASSERT_EQ(build.exitCode, 0) << build.out;
  EXPECT_NE(ReadBytes(project_ / "Demo.dpr").find("\r\n  Errantscribe,"), std::string::npos);

  auto table = linetable::ReadLineTable(exe().string());
  ASSERT_TRUE(table) << build.out;
  ASSERT_EQ(table->modules.size(), 1u);
  EXPECT_EQ(table->modules[0].name, "Demo.dpr");

  // Every entry's address, asked of addr2line, gives the entry's file and line.
  std::vector<std::string> argv{"addr2line", "-e", exe().string()};
  std::vector<std::pair<std::string, int>> expected;
  for (const auto& section : table->modules[0].sections) {
    for (const auto& entry : section.entries) {
      std::ostringstream address;
      address << "0x" << std::hex << entry.address;
      argv.push_back(address.str());
      expected.emplace_back(section.fileName, entry.line);
    }
  }
  ASSERT_GT(expected.size(), 30u);
  ProgramResult answer = RunProcess(argv, project_);
  ASSERT_EQ(answer.exitCode, 0) << answer.out;
  std::istringstream lines(answer.out);
  std::string line;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "addr2line answered " << i << " addresses";
    line = line.substr(0, line.find(" ("));  // "(discriminator n)"
    std::string file = fs::path(line.substr(0, line.rfind(':'))).filename().string();
    std::string number = line.substr(line.rfind(':') + 1);
    int lineNumber = number == "?" ? 0 : std::stoi(number);  // line 0: no source line
    EXPECT_EQ(file, expected[i].first) << argv[3 + i];
    EXPECT_EQ(lineNumber, expected[i].second) << argv[3 + i];
  }

  // Nothing changed: the compile leaves the executable, and no second table is appended.
  auto size = fs::file_size(exe());
  ProgramResult again = Host("on", Compile());
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(fs::file_size(exe()), size);
  EXPECT_NE(again.out.find("no second line table"), std::string::npos) << again.out;
}

TEST_F(ExampleTest, ExceptionAddressResolvesToTheRaisingLineAndTheTraceToTheCallingLines) {
  ProgramResult build = Host("on", Compile());
  ASSERT_EQ(build.exitCode, 0) << build.out;
  ProgramResult run = RunProcess({exe().string()}, project_);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.out.find("Errantscribe: linked in"), std::string::npos) << run.out;

  const std::string marker = "An unhandled exception occurred at $";
  auto at = run.out.find(marker);
  ASSERT_NE(at, std::string::npos) << run.out;
  auto address = std::stoull(run.out.substr(at + marker.size(), 16), nullptr, 16);
  ASSERT_LT(address, 1ull << 32);

  auto table = linetable::ReadLineTable(exe().string());
  ASSERT_TRUE(table);
  auto where = linetable::Resolve(*table, static_cast<std::uint32_t>(address));
  ASSERT_TRUE(where);
  EXPECT_EQ(where->fileName, "Inventory.pas");
  EXPECT_EQ(where->line, LineOf(project_ / "Inventory.pas", "raise EUnknownItem"));

  // The program's stack trace, symbolized as a trace: after the raising line, each frame names
  // the line that made the call (a return address alone names the line after it; in Report.pas
  // and Demo.dpr that is another line).
  platform::test::ProgramRun symbolize({QH_QUILLHOOK, "symbolize", "--frames", exe().string()});
  symbolize.input = run.out;
  const ProgramResult trace = platform::test::RunProgram(symbolize);
  ASSERT_EQ(trace.exitCode, 0) << trace.err;
  const std::pair<const char*, const char*> calls[] = {
      {"Inventory.pas", "raise EUnknownItem"}, {"Inventory.pas", "Stock[FindItem(Item)]"},
      {"Pricing.pas", "UnitPriceOf(Item)"},    {"Report.pas", "LineTotal(Line.Item"},
      {"Report.pas", "PrintLine(Order[I]"},    {"Demo.dpr", "PrintReport;"}};
  std::string expected;
  for (const auto& [file, call] : calls) {
    expected += std::string(" (") + file + ":" + std::to_string(LineOf(project_ / file, call)) + ")\n";
  }
  std::string frames;  // the annotations of the trace's lines, which start "  $"
  std::istringstream lines(trace.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  $", 0) == 0 && line.find(" (") != std::string::npos) frames += line.substr(line.find(" (")) + "\n";
  }
  EXPECT_EQ(frames, expected) << trace.out;
}

TEST_F(ExampleTest, LoggingOffGivesBackTheOriginalSource) {
  ASSERT_EQ(Host("on", Compile()).exitCode, 0);
  ASSERT_NE(ReadBytes(project_ / "Demo.dpr"), original_);
  ProgramResult off = Host("off", Compile());
  ASSERT_EQ(off.exitCode, 0) << off.out;
  EXPECT_EQ(ReadBytes(project_ / "Demo.dpr"), original_);
  EXPECT_FALSE(linetable::ReadLineTable(exe().string())) << "no table while logging is off";
}

TEST_F(ExampleTest, FailedCompileLeavesTheExecutableAlone) {
  // The compile writes a new executable and its map, then reports failure.
  ProgramResult build = Host("on", Compile("", " && exit 1"));
  EXPECT_EQ(build.exitCode, 1) << build.out;
  EXPECT_NE(build.out.find("left as the compile left it"), std::string::npos) << build.out;
  ASSERT_TRUE(fs::exists(exe()));
  EXPECT_FALSE(linetable::ReadLineTable(exe().string()));
}

TEST_F(ExampleTest, MissingMapWarnsAndLeavesTheExecutableAlone) {
  ProgramResult build = Host("on", Compile("", " && rm Demo.map"));
  EXPECT_EQ(build.exitCode, 0) << build.out;
  EXPECT_NE(build.out.find("box \"Warning.\""), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("\"Map File = Detailed\" are not active."), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("warning 0 shown"), std::string::npos) << build.out;
  EXPECT_FALSE(linetable::ReadLineTable(exe().string()));
}

TEST_F(ExampleTest, EndMarkerOfEachPackageBuild) {
  struct Case {
    const char* name;
    int package;
    const char* markers;
    int warning;  // -1: the table is appended
  };
  const Case cases[] = {
      {"5 reads up to bound resources", 5, "both", -1},
      {"3 reads up to the entry point", 3, "entry", -1},
      {"3 without the entry point", 3, "resources", 2},
      {"5 without bound resources", 5, "entry", 2},
  };
  for (const auto& c : cases) {
    fs::remove(exe());
    ProgramResult build = Host("on", Compile(std::string("--end ") + c.markers), c.package);
    ASSERT_EQ(build.exitCode, 0) << c.name << "\n" << build.out;
    auto table = linetable::ReadLineTable(exe().string());
    if (c.warning < 0) {
      ASSERT_TRUE(table) << c.name << "\n" << build.out;
      EXPECT_EQ(table->modules[0].sections.size(), 5u) << c.name;
    } else {
      EXPECT_FALSE(table) << c.name;
      EXPECT_NE(build.out.find("warning " + std::to_string(c.warning) + " shown"), std::string::npos)
          << c.name << "\n" << build.out;
    }
  }
}

TEST_F(ExampleTest, DllProjectsJoinTheTable) {
  ProgramResult build = Host("on", Compile(), 5, {"--dll", "Demo.dpr"});
  ASSERT_EQ(build.exitCode, 0) << build.out;
  auto table = linetable::ReadLineTable(exe().string());
  ASSERT_TRUE(table);
  ASSERT_EQ(table->modules.size(), 2u);
  EXPECT_EQ(table->modules[1].name, "Demo.dpr");
  EXPECT_EQ(table->modules[1].sections.size(), table->modules[0].sections.size());
}

TEST_F(ExampleTest, ErrorOutOfThePackageIsReportedNotCrashed) {
  // A map entry whose address is not hexadecimal makes the builder raise a conversion error.
  ProgramResult build = Host("on", Compile("", " && sed -i 's/0001:0040/0001:00G0/' Demo.map"));
  EXPECT_EQ(build.exitCode, 3) << build.out;
  EXPECT_NE(build.out.find("quillhook-host: error: the package failed in event 1"), std::string::npos)
      << build.out;
  EXPECT_FALSE(linetable::ReadLineTable(exe().string()));
}

}  // namespace
