// quillhook dump: the table's modules, sections and ranges as text and as JSON, and the exit
// codes of a missing table, a missing file and a damaged table.
#include <gtest/gtest.h>

#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

const CliCase kDumpCases[] = {
    {"DumpListsModulesAndSections", Exe::Appended, {"dump", "Demo.exe"}, 0, "  Util.pas at ", ""},
    {"DumpShowsRanges", Exe::Appended, {"dump", "Demo.exe"}, 0, "7 entries in 34 bytes, lines 20-36, addresses 00044F24-00045110", ""},
    {"DumpJsonForTools", Exe::Appended, {"dump", "Demo.exe", "--json"}, 0, "{\"name\":\"Tools.dpr\"", ""},
    {"DumpWithoutTableIsOne", Exe::Fresh, {"dump", "Demo.exe"}, 1, "", "Demo.exe: has no line table"},
    {"DumpOfMissingFileIsOne", Exe::Fresh, {"dump", "Nope.exe"}, 1, "", "Nope.exe"},
    {"DumpOfDamagedTableIsTwoWithOffset", Exe::Damaged, {"dump", "Demo.exe"}, 2, "", "Demo.exe: damaged line table: file offset "},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kDumpCases), CaseName);

}  // namespace
}  // namespace quillhook::test
