// quillhook export: its command line and failures, the files it writes and where, and a round
// trip: every address of generated maps of two modules, looked up in the symbol files by a
// reader of the format (testing/breakpad_reader.h), answers as the line table does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/code_section.h"
#include "linetable/line_index.h"
#include "linetable/line_table.h"
#include "image/testing/executable_headers.h"
#include "linetable/testing/map_files.h"
#include "crashinfo/testing/breakpad_reader.h"
#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

namespace fs = std::filesystem;
using image::test::MakePe;
using image::test::PeImage;
using image::test::PeSection;
using image::test::kPeCode;
using image::test::kPeData;
using crashinfo::test::BreakpadFile;

// Publics by value in the linker's layout, to go before the line numbers of a map.
std::string PublicsText(const std::vector<std::pair<std::string, std::string>>& publics) {  // address, name
  std::string text = "  Address         Publics by Value\r\n\r\n";
  for (const auto& [address, name] : publics) text += " " + address + "       " + name + "\r\n";
  return text + "\r\n\r\n";
}

// `map` with `publics` before its line numbers, in place of any it had (MakeMap writes one).
std::string WithPublics(std::string map, const std::string& publics) {
  const std::size_t lines = map.find("Line numbers for ");
  const std::size_t had = map.find("  Address         Publics by Value");
  const std::size_t at = had < lines ? had : lines;
  map.replace(at, lines - at, publics);
  return map;
}

// PE headers of Demo.exe (x86-64, code at RVA 0x2000 after a data section) and of Tools.dll
// (i386, code at RVA 0x1000), sized to hold the fixture's maps.
const PeImage kDemoImage{true, 0x140000000, 0x6B23D55F};
const std::vector<PeSection> kDemoSections{{kPeData, 0x400, 0x400}, {kPeCode, 0x45200, 0x45200}};
const PeImage kToolsImage{false, 0x10000000, 0x5F3E2A10};
const std::vector<PeSection> kToolsSections{{kPeCode, 0x2000, 0x2000}};

std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The code identifier of headers `image` and `sections` as export writes it.
std::string CodeId(const PeImage& image, const std::vector<PeSection>& sections) {
  char text[32];
  std::snprintf(text, sizeof text, "%08X%x", image.timeDateStamp, image::test::PeImageSize(sections));
  return text;
}

enum class Build {
  Fake,   // the fixture's: a fake Demo.exe (no PE headers), maps without publics
  Ready,  // PE headers for Demo.exe and Tools.dll, maps with publics
};

struct ExportCase {
  const char* name;
  Build build;
  std::vector<std::string> args;
  int exitCode;
  std::string outHas;
  std::string errHas;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class QuillhookExport : public QuillhookCli {
 protected:
  void Ready() {
    WriteBytes(dir_ / "Demo.exe", Text(MakePe(kDemoSections, kDemoImage)));
    WriteBytes(dir_ / "Tools.dll", Text(MakePe(kToolsSections, kToolsImage)));
    WriteBytes(dir_ / "Demo.map",
               WithPublics(ReadBytes(dir_ / "Demo.map"),
                           PublicsText({{"0002:00000010", "DataThing"},
                                        {"0001:00000000", "System.Start"},
                                        {"0001:00044F24", "Unit1.TForm1.Button1Click"},
                                        {"0001:00044F24", "Unit1.Alias"},
                                        {"0001:00045180", "Demo.Demo"}})));
    WriteBytes(dir_ / "Tools.map", WithPublics(ReadBytes(dir_ / "Tools.map"), PublicsText({{"0001:00001000", "Helpers.Help"}})));
  }
  const std::string demoId_ = CodeId(kDemoImage, kDemoSections);
  const std::string toolsId_ = CodeId(kToolsImage, kToolsSections);
};

class QuillhookExportCase : public QuillhookExport, public ::testing::WithParamInterface<ExportCase> {};

const ExportCase kExportCases[] = {
    {"FormatIsRequired", Build::Ready, {"export", "Demo.exe"}, 64, "", "--format is required"},
    {"OnlyBreakpadIsAFormat", Build::Ready, {"export", "Demo.exe", "--format", "pdb"}, 64, "", "pdb"},
    {"DllNeedsOutput", Build::Ready, {"export", "Demo.exe", "--dll", "Tools.dpr", "--format", "breakpad"}, 64, "", "--output"},
    {"ExeIsRequired", Build::Ready, {"export", "--format", "breakpad"}, 64, "", "EXE is required"},
    {"BadHostVersion", Build::Ready, {"export", "Demo.exe", "--format", "breakpad", "--host-version", "6"}, 64, "", "6"},
    {"MissingExeIsNamed", Build::Ready, {"export", "Nope.exe", "--format", "breakpad"}, 1, "", "Nope.exe: no such file"},
    {"FolderIsNoModule", Build::Ready, {"export", ".", "--format", "breakpad"}, 1, "", "is a folder"},
    {"FakeExeIsNoPe", Build::Fake, {"export", "Demo.exe", "--format", "breakpad"}, 1, "", "Demo.exe: not a Windows PE module"},
    {"MissingDllIsNamed", Build::Ready, {"export", "Demo.exe", "--dll", "Gone.dpr", "--format", "breakpad", "--output", "out"}, 1, "", "Gone.dll: no such file (the module of Gone.dpr"},
    {"MissingMapIsNamed", Build::Ready, {"export", "Demo.exe", "--dll", "Sub/Tools.dpr", "--format", "breakpad", "--output", "out"}, 1, "", "Sub/Tools.map"},
    {"MapProblemIsNamed", Build::Ready, {"export", "Demo.exe", "--format", "breakpad", "--host-version", "3"}, 1, "", "Demo.map:"},
    {"WritesStandardOutput", Build::Ready, {"export", "Demo.exe", "--format", "breakpad"}, 0, "MODULE windows x86_64 6B23D55F48000 Demo.exe\nINFO CODE_ID 6B23D55F48000 Demo.exe\nFILE 0 Unit1.pas\n", ""},
    {"AliasesShareAFunction", Build::Ready, {"export", "Demo.exe", "--format", "breakpad"}, 0, "\nFUNC m 46f24 25c 0 Unit1.TForm1.Button1Click\n46f24 1c 28 0\n", ""},
    {"DataPublicsAreNoFunctions", Build::Ready, {"export", "Demo.exe", "--format", "breakpad"}, 0, "\nFUNC 2000 44f24 0 System.Start\nFUNC m", ""},
    {"ReportsEachFile", Build::Ready, {"export", "Demo.exe", "--dll", "Tools.dpr", "--format", "breakpad", "--output", "out"}, 0, "wrote out/Tools.dll/5F3E2A103000/Tools.dll.sym: 1 function, 3 line records, 1 source file\n", ""},
    {"HelpGivesExitCodes", Build::Ready, {"export", "--help"}, 0, "Exit codes: 0 written", ""},
};

TEST_P(QuillhookExportCase, Runs) {
  const ExportCase& c = GetParam();
  if (c.build == Build::Ready) Ready();
  const ProgramResult result = Run(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result;
  EXPECT_NE(result.out.find(c.outHas), std::string::npos) << result;
  EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookExportCase, ::testing::ValuesIn(kExportCases),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST_F(QuillhookExport, WritesTheSymbolStoreLayout) {
  Ready();
  const ProgramResult result = Run({"export", "Demo.exe", "--dll", "Tools.dpr", "--format", "breakpad", "--output", "store/syms"});
  ASSERT_EQ(result.exitCode, 0) << result;
  const fs::path demo = dir_ / "store/syms/Demo.exe" / demoId_ / "Demo.exe.sym";
  const fs::path tools = dir_ / "store/syms/Tools.dll" / toolsId_ / "Tools.dll.sym";
  ASSERT_TRUE(fs::is_regular_file(demo)) << result;
  ASSERT_TRUE(fs::is_regular_file(tools)) << result;
  EXPECT_EQ(result.out, "wrote store/syms/Demo.exe/" + demoId_ + "/Demo.exe.sym: 3 functions, 12 line records, 3 source files\n"
                        "wrote store/syms/Tools.dll/" + toolsId_ + "/Tools.dll.sym: 1 function, 3 line records, 1 source file\n");
  // The same text as on standard output, for a build of one module.
  EXPECT_EQ(ReadBytes(demo), Run({"export", "Demo.exe", "--format", "breakpad"}).out);
  const BreakpadFile symbols(ReadBytes(tools));
  EXPECT_EQ(symbols.arch, "x86");
  EXPECT_EQ(symbols.id, toolsId_);
  EXPECT_EQ(symbols.codeId, toolsId_);
  EXPECT_EQ(symbols.name, "Tools.dll");
  // Nothing else in the store: no temporary file left.
  std::size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "store")) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 2u);
}

// A second export replaces the file at its path whole; files beside it that it did not write,
// and the folder's other contents, stay.
TEST_F(QuillhookExport, ReplacesItsOwnFileAndLeavesOthersAlone) {
  Ready();
  const fs::path folder = dir_ / "out/Demo.exe" / demoId_;
  fs::create_directories(folder);
  WriteBytes(folder / "Demo.exe.sym", "old");
  WriteBytes(folder / "notes.txt", "mine");
  const ProgramResult result = Run({"export", "Demo.exe", "--format", "breakpad", "--output", "out"});
  ASSERT_EQ(result.exitCode, 0) << result;
  EXPECT_TRUE(ReadBytes(folder / "Demo.exe.sym").starts_with("MODULE windows x86_64 "));
  EXPECT_EQ(ReadBytes(folder / "notes.txt"), "mine");
}

// A module that cannot be used (here the DLL's map) stops the export before anything is written:
// not even the program's file, nor a folder.
TEST_F(QuillhookExport, NothingIsWrittenWhenAModuleCannotBeUsed) {
  Ready();
  fs::remove(dir_ / "Tools.map");
  const ProgramResult result = Run({"export", "Demo.exe", "--dll", "Tools.dpr", "--format", "breakpad", "--output", "out"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("Tools.map"), std::string::npos) << result;
  EXPECT_NE(result.err.find("no symbol files written"), std::string::npos) << result;
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Where a file cannot be written (a file stands where a folder must go), the command fails,
// naming it, and leaves that file alone.
TEST_F(QuillhookExport, AFileInTheWayIsReportedAndKept) {
  Ready();
  fs::create_directories(dir_ / "out");
  WriteBytes(dir_ / "out/Demo.exe", "not a folder");
  const ProgramResult result = Run({"export", "Demo.exe", "--format", "breakpad", "--output", "out"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("out/Demo.exe"), std::string::npos) << result;
  EXPECT_EQ(ReadBytes(dir_ / "out/Demo.exe"), "not a folder");
}

// A line number that is no number stops the export, as it stops `append`, naming the map line.
TEST_F(QuillhookExport, ABadFieldInTheLineNumbersIsNamed) {
  Ready();
  std::string map = ReadBytes(dir_ / "Demo.map");
  map.replace(map.find("    28 0001:00044F24"), 20, "    2X 0001:00044F24");
  WriteBytes(dir_ / "Demo.map", map);
  const ProgramResult result = Run({"export", "Demo.exe", "--format", "breakpad", "--output", "out"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("Demo.map"), std::string::npos) << result;
  EXPECT_NE(result.err.find("no symbol files written"), std::string::npos) << result;
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(QuillhookExport, MapWithoutPublicsIsRefused) {
  Ready();
  WriteBytes(dir_ / "Demo.map", ReadBytes(fs::path(QUILLHOOK_TESTDATA) / "Demo.map"));
  const ProgramResult result = Run({"export", "Demo.exe", "--format", "breakpad"});
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_NE(result.err.find("Demo.map: has no \"Publics by Value\" section"), std::string::npos) << result;
  EXPECT_EQ(result.out, "");
}

// Names beyond ASCII come out of the IDE's map in Windows-1252 and go into the symbol file as
// UTF-8, the format's text; a control character stays on its line.
TEST_F(QuillhookExport, NamesAreWrittenAsUtf8) {
  Ready();
  WriteBytes(dir_ / "Demo.map", WithPublics(ReadBytes(fs::path(QUILLHOOK_TESTDATA) / "Demo.map"),
                                            PublicsText({{"0001:00044F24", "Unit1.Gr\xFC\xDF" "e"},
                                                         {"0001:00045180", "Demo.Bell\x07"}})));
  const ProgramResult result = Run({"export", "Demo.exe", "--format", "breakpad"});
  EXPECT_EQ(result.exitCode, 0) << result;
  // Each name twice: its FUNC record and its PUBLIC record.
  const auto times = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = result.out.find(text); at != std::string::npos; at = result.out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times(" 0 Unit1.Gr\xC3\xBC\xC3\x9F" "e\n"), 2u) << result.out;
  EXPECT_EQ(times(" 0 Demo.Bell\\x07\n"), 2u) << result.out;
}

// A symbol file, or the report of the files written, that does not reach standard output is a
// failure, as for every command.
TEST_F(QuillhookExport, LostOutputIsAFailure) {
  Ready();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "Demo.exe", "--format", "breakpad"},
        {"export", "Demo.exe", "--format", "breakpad", "--output", "out"}}) {
    ProgramRun run = Quillhook(dir_, args);
    run.out = Stream::File("/dev/full");
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 1) << args.back() << ": " << result;
    EXPECT_NE(result.err.find("standard output"), std::string::npos) << args.back() << ": " << result;
  }
}

// --- The round trip ------------------------------------------------------------------------

// A small generator of maps in the linker's layout: `units` sections in a shuffled order, their
// entries rising by small steps with lines that go up and down, a few entries sharing an address
// with the section before (the first in map order counts), some past the end of the code
// section; publics at each unit's start and at some entries inside it, a few aliases, and data
// publics that are no functions.
struct GeneratedModule {
  std::string map;
  std::uint32_t codeSize;
};

GeneratedModule GenerateModule(std::uint32_t seed, int units) {
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  const auto next = [&](std::uint32_t bound) {
    state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 33) % bound;
  };
  std::vector<linetable::test::MapSection> sections;
  std::vector<std::pair<std::string, std::string>> publics;
  char address[32];
  const auto publicAt = [&](std::uint16_t segment, std::uint32_t offset, const std::string& name) {
    std::snprintf(address, sizeof address, "%04X:%08X", segment, offset);
    publics.emplace_back(address, name);
  };
  std::uint32_t at = 0;
  for (int u = 0; u < units; ++u) {
    linetable::test::MapSection section{"Unit" + std::to_string(u), "C:\\Src\\Unit" + std::to_string(u) + ".pas", {}};
    if (u > 0 && next(4) == 0) at = sections.back().entries.back().address;  // shared with the unit before
    publicAt(1, at, "Unit" + std::to_string(u) + ".Start");
    std::int64_t line = 10 + next(500);
    const std::uint32_t entries = 1 + next(120);
    for (std::uint32_t e = 0; e < entries; ++e) {
      section.entries.push_back({line, at});
      if (next(9) == 0) publicAt(1, at, "Unit" + std::to_string(u) + ".Proc" + std::to_string(e));
      if (next(40) == 0) publicAt(1, at, "Unit" + std::to_string(u) + ".Alias" + std::to_string(e));
      if (next(30) == 0) publicAt(2, at, "Unit" + std::to_string(u) + ".Data" + std::to_string(e));
      at += 1 + next(48);
      line += static_cast<std::int64_t>(next(12)) - 3;
      if (line < 1) line = 1;
    }
    at += next(64);  // code between units without lines
    sections.push_back(std::move(section));
  }
  const std::uint32_t codeSize = at - at / 50;  // the last entries lie past the code's end
  for (std::size_t i = sections.size(); i > 1; --i) std::swap(sections[i - 1], sections[next(static_cast<std::uint32_t>(i))]);
  return {WithPublics(linetable::test::MakeMap(sections), PublicsText(publics)), codeSize};
}

TEST_F(QuillhookExport, EveryAddressOfTwoModulesAnswersAsTheLineTable) {
  const GeneratedModule program = GenerateModule(1, 60);
  const GeneratedModule library = GenerateModule(2, 25);
  const std::vector<PeSection> programSections{{kPeData, 0x3000, 0x3000}, {kPeCode, program.codeSize, program.codeSize}};
  const std::vector<PeSection> librarySections{{kPeCode, library.codeSize, library.codeSize}};
  WriteBytes(dir_ / "Demo.exe", Text(MakePe(programSections, kDemoImage)));
  WriteBytes(dir_ / "Demo.map", program.map);
  WriteBytes(dir_ / "Tools.dll", Text(MakePe(librarySections, kToolsImage)));
  WriteBytes(dir_ / "Tools.map", library.map);
  const ProgramResult exported =
      Run({"export", "Demo.exe", "--dll", "Tools.dpr", "--format", "breakpad", "--output", "syms"});
  ASSERT_EQ(exported.exitCode, 0) << exported;
  // The line table of the same maps, appended to a copy of the program.
  fs::copy_file(dir_ / "Demo.exe", dir_ / "Tabled.exe");
  fs::copy_file(dir_ / "Demo.map", dir_ / "Tabled.map");
  const ProgramResult appended = Run({"append", "Tabled.exe", "--dll", "Tools.dpr"});
  ASSERT_EQ(appended.exitCode, 0) << appended;
  const std::optional<linetable::LineTable> table = linetable::ReadLineTable((dir_ / "Tabled.exe").string());
  ASSERT_TRUE(table);

  struct Module {
    const char* file;
    const char* tableName;
    std::string id;
    const GeneratedModule& generated;
  };
  const Module modules[] = {{"Demo.exe", "Tabled.dpr", CodeId(kDemoImage, programSections), program},
                            {"Tools.dll", "Tools.dpr", CodeId(kToolsImage, librarySections), library}};
  std::size_t checked = 0, withLine = 0;
  for (const Module& module : modules) {
    const BreakpadFile symbols(ReadBytes(dir_ / "syms" / module.file / module.id / (std::string(module.file) + ".sym")));
    const std::optional<image::CodeSection> code = image::ReadCodeSection((dir_ / module.file).string());
    ASSERT_TRUE(code);
    const linetable::ModuleRecord* record = linetable::FindModule(*table, module.tableName);
    ASSERT_NE(record, nullptr) << module.tableName;
    const linetable::ModuleIndex index(*record);
    // Every entry's address, the bytes around it, and every public's start.
    std::vector<std::uint32_t> addresses;
    for (const linetable::SectionRecord& section : record->sections) {
      for (const linetable::LineEntry& entry : section.entries) {
        for (std::uint32_t a : {entry.address - 1, entry.address, entry.address + 1}) addresses.push_back(a);
      }
    }
    for (const BreakpadFile::Func& func : symbols.funcs) addresses.push_back(*code->FromRva(func.address));
    for (const std::uint32_t address : addresses) {
      // As lookup answers: nothing outside the code section, else the nearest entry below.
      const std::optional<linetable::Location> expected =
          code->Contains(address) ? index.Resolve(address) : std::nullopt;
      const std::optional<BreakpadFile::Answer> answer =
          code->Contains(address) ? symbols.Lookup(code->ToRva(address)) : std::nullopt;
      ASSERT_EQ(expected.has_value(), answer.has_value() && !answer->file.empty())
          << module.file << " address " << address << (answer ? " in " + answer->function : "");
      ++checked;
      if (!expected) continue;
      EXPECT_EQ(answer->file, expected->fileName) << module.file << " address " << address;
      EXPECT_EQ(answer->line, expected->line) << module.file << " address " << address;
      ++withLine;
    }
  }
  EXPECT_GT(withLine, 3000u);
  EXPECT_GT(checked, withLine);  // some addresses outside the code, or before every entry
}

}  // namespace
}  // namespace quillhook::test
