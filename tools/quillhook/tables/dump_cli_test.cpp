// quillhook dump: the table's modules, sections and ranges as text and as JSON, and the exit
// codes of a missing table, a missing file and a damaged table.
#include <gtest/gtest.h>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

const CliCase kDumpCases[] = {
    {"DumpListsModulesAndSections", Exe::Appended, {"dump", "Demo.exe"}, 0, "  Util.pas at ", ""},
    {"DumpCountsModulesInThePlural", Exe::Appended, {"dump", "Demo.exe"}, 0, "2 modules; offsets", ""},
    {"DumpCountsOneModuleSectionInTheSingular", Exe::Appended, {"dump", "Demo.exe"}, 0, "module Tools.dpr at 85440: 1 section, 3 entries,", ""},
    {"DumpShowsRanges", Exe::Appended, {"dump", "Demo.exe"}, 0, "7 entries in 34 bytes, lines 20-36, addresses 00044F24-00045110", ""},
    {"DumpJsonForTools", Exe::Appended, {"dump", "Demo.exe", "--json"}, 0, "{\"name\":\"Tools.dpr\"", ""},
    {"DumpWithoutTableIsOne", Exe::Fresh, {"dump", "Demo.exe"}, 1, "", "Demo.exe: has no line table"},
    {"DumpOfMissingFileIsOne", Exe::Fresh, {"dump", "Nope.exe"}, 1, "", "Nope.exe"},
    {"DumpOfPatchedFileSaysWhatHidesTheTable", Exe::Followed, {"dump", "Demo.exe"}, 1, "",
     "quillhook: Demo.exe: no line table at the end of the file: 16 bytes of unknown data follow the line table, "
     "from file offset 0x14F6C to the end (readers look for the table only at the end)\n"},
    {"DumpOfDamagedTableIsTwoWithOffset", Exe::Damaged, {"dump", "Demo.exe"}, 2, "", "Demo.exe: damaged line table: file offset "},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kDumpCases), CaseName);

// A count of one reads "1 entry", in the append's summary and in every line of the dump.
TEST_F(QuillhookCli, CountsOfOneAreSingular) {
  WriteBytes(dir_ / "Demo.map",
             "Line numbers for Helpers(Helpers.pas) segment .text\r\n\r\n"
             "    40 0001:00001000\r\n\r\nBound resource files\r\n");
  const ProgramResult appended = Run({"append", "Demo.exe"});
  ASSERT_EQ(appended.exitCode, 0) << appended;
  EXPECT_NE(appended.out.find("1 module, 1 section, 1 line entry\n"), std::string::npos) << appended;
  const ProgramResult dumped = Run({"dump", "Demo.exe"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped;
  EXPECT_NE(dumped.out.find("1 module; offsets"), std::string::npos) << dumped;
  EXPECT_NE(dumped.out.find(": 1 section, 1 entry, "), std::string::npos) << dumped;
  EXPECT_NE(dumped.out.find("Helpers.pas at 85005: 1 entry in "), std::string::npos) << dumped;
}

}  // namespace
}  // namespace quillhook::test
