// quillhook lookup: every address form, the first and last entry, a step back in lines, other
// modules, and addresses outside an executable's code section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linetable/testing/executable_headers.h"
#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook::test {
namespace {

const CliCase kLookupCases[] = {
    {"AddressInNoFormIsUsageError", Exe::Appended, {"lookup", "Demo.exe", "0001:zz"}, 64, "", "\"0001:zz\" is not an address"},
    {"LookupSegmentOffset", Exe::Appended, {"lookup", "Demo.exe", "0001:00044F40"}, 0, "0001:00044F40: Demo.dpr Unit1.pas:29\n", ""},
    {"LookupPascalHex", Exe::Appended, {"lookup", "Demo.exe", "$00044F56"}, 0, "$00044F56: Demo.dpr Unit1.pas:35\n", ""},
    {"LookupCHexBetweenEntries", Exe::Appended, {"lookup", "Demo.exe", "0x45115"}, 0, "0x45115: Demo.dpr Unit1.pas:20\n", ""},
    {"LookupPlainHexInFolderSection", Exe::Appended, {"lookup", "Demo.exe", "45130"}, 0, "45130: Demo.dpr Util.pas:11\n", ""},
    // A trace: where it was raised as given, then return addresses, each just after its call: the
    // byte before 0x44F40 and before 0x45190 lies in the lines before.
    {"LookupFramesNamesTheCallingLines", Exe::Appended, {"lookup", "Demo.exe", "--frames", "0x44F40", "0x44F40", "$00045190"}, 0,
     "0x44F40: Demo.dpr Unit1.pas:29\n0x44F40: Demo.dpr Unit1.pas:28\n$00045190: Demo.dpr Demo.dpr:5\n", ""},
    {"LookupInDllModule", Exe::Appended, {"lookup", "Demo.exe", "--module", "tools.DPR", "0x1022"}, 0, "0x1022: Tools.dpr Helpers.pas:43\n", ""},
    {"LookupBelowFirstEntryIsOne", Exe::Appended, {"lookup", "Demo.exe", "0x44F40", "0x10"}, 1, "0x10: no line information in Demo.dpr\n", ""},
    {"LookupUnknownModuleIsTwo", Exe::Appended, {"lookup", "Demo.exe", "--module", "Nope.dpr", "0x10"}, 2, "", "no module \"Nope.dpr\"; it has Demo.dpr, Tools.dpr"},
    {"LookupWithoutTableIsTwo", Exe::Fresh, {"lookup", "Demo.exe", "0x44F40"}, 2, "", "has no line table"},
    {"NoTableNamesTheMagicLookedFor", Exe::Fresh, {"lookup", "Demo.exe", "0x44F40"}, 2, "",
     "quillhook: Demo.exe: has no line table (it does not end with the magic 0x0004C27B)\n"},
    {"LookupInPatchedFileIsTwoAndSaysWhatHidesTheTable", Exe::Followed, {"lookup", "Demo.exe", "0x44F40"}, 2, "",
     "16 bytes of unknown data follow the line table, from file offset 0x14F6C to the end"},
    {"LookupDamagedTableIsTwo", Exe::Damaged, {"lookup", "Demo.exe", "0x44F40"}, 2, "", "damaged line table"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuillhookCliCase, ::testing::ValuesIn(kLookupCases), CaseName);

// Demo.exe as a PE program whose code section is the map's .text (0x45200 bytes): an address
// past it, or an exception code, is no code address and gets no line; inside, lookups as before.
TEST_F(QuillhookCli, AddressesOutsideTheCodeSectionGetNoLine) {
  const std::vector<unsigned char> pe = linetable::test::MakePe({{linetable::test::kPeCode, 0x45200, 0x45200}});
  WriteBytes(dir_ / "Demo.exe", pe);
  Prepare(Exe::Appended);
  const ProgramResult lookup = Run({"lookup", "Demo.exe", "0x44F40", "0x45200", "0xFFFFFFFF"});
  EXPECT_EQ(lookup.exitCode, 1);
  EXPECT_EQ(lookup.out,
            "0x44F40: Demo.dpr Unit1.pas:29\n"
            "0x45200: no line information in Demo.dpr: outside its code section (00000000-000451FF)\n"
            "0xFFFFFFFF: no line information in Demo.dpr: outside its code section (00000000-000451FF)\n");
  const ProgramResult symbolized = Run({"symbolize", "Demo.exe"}, "Exception $C0000094 at 0001:00044F56\n");
  EXPECT_EQ(symbolized.exitCode, 0) << symbolized;
  EXPECT_EQ(symbolized.out, "Exception $C0000094 at 0001:00044F56 (Unit1.pas:35)\n");
  // Without a Tools.dll beside it, the DLL project's module keeps the nearest line below.
  EXPECT_EQ(Run({"lookup", "Demo.exe", "--module", "Tools.dpr", "0xFFFFFFFF"}).out, "0xFFFFFFFF: Tools.dpr Helpers.pas:43\n");
  WriteBytes(dir_ / "Tools.dll", linetable::test::MakePe({{linetable::test::kPeCode, 0x1100, 0x1200}}));
  EXPECT_EQ(Run({"lookup", "Demo.exe", "--module", "Tools.dpr", "0xFFFFFFFF"}).out,
            "0xFFFFFFFF: no line information in Tools.dpr: outside its code section (00000000-000010FF)\n");
}

}  // namespace
}  // namespace quillhook::test
