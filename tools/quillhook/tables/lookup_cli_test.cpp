// quillhook lookup: every address form, the first and last entry, a step back in lines, other
// modules, and addresses outside an executable's code section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/testing/executable_headers.h"
#include "tools/quillhook/testing/cli_fixture.h"
#include "crashinfo/testing/json_check.h"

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
  const std::vector<unsigned char> pe = image::test::MakePe({{image::test::kPeCode, 0x45200, 0x45200}});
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
  WriteBytes(dir_ / "Tools.dll", image::test::MakePe({{image::test::kPeCode, 0x1100, 0x1200}}));
  EXPECT_EQ(Run({"lookup", "Demo.exe", "--module", "Tools.dpr", "0xFFFFFFFF"}).out,
            "0xFFFFFFFF: no line information in Tools.dpr: outside its code section (00000000-000010FF)\n");
}

// A program and its DLL as Windows reports a crash in them: Demo.exe (x86-64, image base
// 0x140000000, code at RVA 0x1000) and Tools.dll beside it (code at RVA 0x2000, after a data
// section), both with tables from the fixture's maps: Unit1.pas:29 at code offset 0x44F40 of the
// program, Helpers.pas:43 at 0x1022 of the DLL.
class CrashReport : public QuillhookCli {
 protected:
  void SetUp() override {
    QuillhookCli::SetUp();
    using image::test::kPeCode;
    using image::test::kPeData;
    WriteBytes(dir_ / "Demo.exe", image::test::MakePe({{kPeCode, 0x45200, 0x45200}}, {true, 0x140000000, 1}));
    Prepare(Exe::Appended);
    WriteBytes(dir_ / "Tools.dll",
               image::test::MakePe({{kPeData, 0x200, 0x200}, {kPeCode, 0x1100, 0x1200}}, {true, 0x180000000, 2}));
  }
};

// Every way an address of the crash comes: each form, each way of naming the module, and what
// is said when it has no place.
TEST_F(CrashReport, TableOfAddressForms) {
  struct Case {
    std::vector<std::string> args;  // after "lookup Demo.exe"
    const char* out;
  };
  const Case cases[] = {
      {{"Tools.dll+0x3022"}, "Tools.dll+0x3022: Tools.dpr Helpers.pas:43\n"},
      {{"tools+0x00003022"}, "tools+0x00003022: Tools.dpr Helpers.pas:43\n"},
      {{"Tools.dpr+0x3022"}, "Tools.dpr+0x3022: Tools.dpr Helpers.pas:43\n"},
      {{"C:\\Program Files\\Shop\\TOOLS.DLL+0x3022"}, "C:\\Program Files\\Shop\\TOOLS.DLL+0x3022: Tools.dpr Helpers.pas:43\n"},
      {{"Demo+0x45F40", "Demo.exe+0x45F40"}, "Demo+0x45F40: Demo.dpr Unit1.pas:29\nDemo.exe+0x45F40: Demo.dpr Unit1.pas:29\n"},
      // Code offsets as before, beside module offsets in one run.
      {{"0x44F40", "Tools+0x3022"}, "0x44F40: Demo.dpr Unit1.pas:29\nTools+0x3022: Tools.dpr Helpers.pas:43\n"},
      {{"Tools.dll+0x1022"}, "Tools.dll+0x1022: no line information in Tools.dpr: outside its code section (+0x2000 to +0x30FF)\n"},
      {{"Nope.dll+0x10"}, "Nope.dll+0x10: the line table has no module \"Nope.dll\"; it has Demo.dpr, Tools.dpr\n"},
      // With load addresses: the program at its header's image base, the DLL where it was loaded.
      {{"--base", "Tools.dll=0x7FF600000000", "0x140045F40", "0x00007FF600003022", "Tools+0x3022"},
       "0x140045F40: Demo.dpr Unit1.pas:29\n0x00007FF600003022: Tools.dpr Helpers.pas:43\nTools+0x3022: Tools.dpr Helpers.pas:43\n"},
      {{"--base", "Demo=0x400000", "--base", "tools.dpr=$10000000", "0x445F40", "0x10003022", "0x140045F40"},
       "0x445F40: Demo.dpr Unit1.pas:29\n0x10003022: Tools.dpr Helpers.pas:43\n"
       "0x140045F40: in no module whose load address is known (Demo.exe at 0x400000-0x446FFF; Tools.dll at "
       "0x10000000-0x10003FFF; a DLL's is given with --base NAME=ADDRESS)\n"},
      {{"--base", "Tools.dll=0x7FF600000000", "0x7FF600000100"},
       "0x7FF600000100: no line information in Tools.dpr: outside its code section (0x7FF600002000-0x7FF6000030FF)\n"},
      // A trace: the raising address in the DLL, then return addresses, each looked up a byte before.
      {{"--frames", "--base", "Tools.dll=0x7FF600000000", "0x7FF600003022", "0x140045F41"},
       "0x7FF600003022: Tools.dpr Helpers.pas:43\n0x140045F41: Demo.dpr Unit1.pas:29\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"lookup", "Demo.exe"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = Run(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(result.out, c.out);
    const bool allAnswered = std::string(c.out).find(": no ") == std::string::npos &&
                             std::string(c.out).find(": the ") == std::string::npos &&
                             std::string(c.out).find(": in no") == std::string::npos;
    EXPECT_EQ(result.exitCode, allAnswered ? 0 : 1) << result;
  }
}

TEST_F(CrashReport, CommandLineMistakes) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  };
  const Case cases[] = {
      {{"lookup", "Demo.exe", "--base", "Nope.dll=0x1000", "0x10"}, 2,
       "quillhook: --base Nope.dll=...: Demo.exe: the line table has no module \"Nope.dll\"; it has Demo.dpr, Tools.dpr\n"},
      {{"lookup", "Demo.exe", "--base", "Tools.dll", "0x10"}, 64, "is not NAME=ADDRESS"},
      {{"lookup", "Demo.exe", "--base", "Tools.dll=0xZZ", "0x10"}, 64, "is not NAME=ADDRESS"},
      {{"lookup", "Demo.exe", "0x140045F40"}, 64, "does not fit 32 bits, so it is no offset in a code section"},
      {{"lookup", "Demo.exe", "Tools.dll+1022"}, 64, "is not an address"},
      {{"symbolize", "Demo.exe", "--base", "Nope=1"}, 2, "has no module \"Nope\""},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result;
  }
}

// One run of symbolize annotates a trace that crosses the program and its DLL; frames of other
// modules (the system's) and numbers that are no code address stay as they are.
TEST_F(CrashReport, SymbolizeTraceAcrossProgramAndDll) {
  const std::string trace =
      "Access violation (exception 0xC0000005)\n"
      "  at 0x00007FF600003022\n"
      "  at 0x0000000140045F41\n"
      "  at 0x00007FFA12345678\n";
  const ProgramResult result = Run({"symbolize", "Demo.exe", "--frames", "--base", "Tools.dll=0x7FF600000000"}, trace);
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_EQ(result.out,
            "Access violation (exception 0xC0000005)\n"
            "  at 0x00007FF600003022 (Helpers.pas:43)\n"
            "  at 0x0000000140045F41 (Unit1.pas:29)\n"
            "  at 0x00007FFA12345678\n");
  // Without load addresses, a module offset still resolves; 64-bit numbers are left alone.
  EXPECT_EQ(Run({"symbolize", "Demo.exe"}, "Faulting module Tools.dll+0x3022\n" + trace).out,
            "Faulting module Tools.dll+0x3022 (Helpers.pas:43)\n" + trace);
}

// The JSON answers: one well-formed object a line, every address form of an answer, and the
// reason where there is none.
TEST_F(CrashReport, JsonAnswers) {
  const ProgramResult lookup =
      Run({"lookup", "Demo.exe", "--json", "--base", "Tools.dll=0x7FF600000000", "Tools+0x3022", "0x7FF600000100", "Nope+0x1"});
  EXPECT_EQ(lookup.exitCode, 1) << lookup;
  std::vector<std::map<std::string, std::string>> objects;
  std::size_t start = 0;
  for (std::size_t end; (end = lookup.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const auto object = crashinfo::test::ParseJsonObject(lookup.out.substr(start, end - start));
    ASSERT_TRUE(object) << lookup.out;
    objects.push_back(*object);
  }
  ASSERT_EQ(objects.size(), 3u) << lookup.out;
  EXPECT_EQ(objects[0], (std::map<std::string, std::string>{
                            {"address", "Tools+0x3022"}, {"kind", "module-offset"}, {"returnAddress", "false"},
                            {"module", "Tools.dpr"}, {"tableAddress", "4130"}, {"rva", "12322"},
                            {"va", std::to_string(0x7FF600003022)}, {"file", "Helpers.pas"}, {"line", "43"}}));
  EXPECT_EQ(objects[1].at("why"), "outside-code");
  EXPECT_EQ(objects[1].at("kind"), "absolute");
  EXPECT_EQ(objects[2].at("why"), "no-such-module");
  EXPECT_EQ(objects[2].count("module"), 0u);

  const ProgramResult symbolized =
      Run({"symbolize", "Demo.exe", "--json", "--frames"}, "boom at 0x44F40\n  from Tools+0x3023\nno address\n");
  EXPECT_EQ(symbolized.exitCode, 0) << symbolized;
  const std::size_t split = symbolized.out.find('\n');
  ASSERT_NE(split, std::string::npos);
  const auto first = crashinfo::test::ParseJsonObject(symbolized.out.substr(0, split));
  const auto second = crashinfo::test::ParseJsonObject(symbolized.out.substr(split + 1));
  ASSERT_TRUE(first && second) << symbolized.out;
  EXPECT_EQ(first->at("inputLine"), "1");
  EXPECT_EQ(first->at("line"), "29");
  EXPECT_EQ(second->at("inputLine"), "2");
  EXPECT_EQ(second->at("returnAddress"), "true");
  EXPECT_EQ(second->at("file"), "Helpers.pas");
}

}  // namespace
}  // namespace quillhook::test
