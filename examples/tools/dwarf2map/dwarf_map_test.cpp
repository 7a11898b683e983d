/*
 * Checks the path from objdump text to map text, mostly with small dumps built in memory. Objdump
 * and PeObjdump wrap a test's line rows in the headers the parser insists on, one for an ELF
 * program and one for a PE program, and the tests run the result through ParseObjdump,
 * BuildSections and FormatMap as far as they need. The symbol tests insert a symbol table into
 * that text. Expected addresses and offsets follow from the constants in the two helpers, so
 * changing those shifts many results.
 */
#include "dwarf_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dwarf2map {
namespace {

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// which ParseObjdump then refuses with a MapError.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// objdump's text around the rows, as `--wide -f -h --dwarf=decodedline` prints it.
std::string Objdump(const std::string& rows) {
  return "start address 0x0000000000401000\n\n"
         "Idx Name           Size      VMA               LMA               File off  Algn\n"
         "  1 .text          00000200  0000000000401000  0000000000401000  00001000  2**4\n"
         "Contents of the .debug_line section:\n\nCU: A.pas:\n"
         "File name                            Line number    Starting address    View    Stmt\n" +
         rows;
}

TEST(ParseObjdumpTest, ReadsTheCompiledExample) {
  ProgramLines program = ParseObjdump(ReadFile("testdata/objdump_demo.txt"));
  EXPECT_EQ(program.entry, 0x401000u);
  EXPECT_EQ(program.textStart, 0x401000u);
  EXPECT_EQ(program.textSize, 0x588f0u);
  // Demo.dpr, two sequences of Inventory.pas, Pricing.pas, two of Report.pas; the end rows
  // of Inventory's and Report's empty sequences start none.
  ASSERT_EQ(program.sequences.size(), 6u);
  EXPECT_EQ(program.sequences[0].front().file, "Demo.dpr");
  EXPECT_EQ(program.sequences[0].front().line, 12u);
  EXPECT_EQ(program.sequences[0].front().address, 0x401090u);
  EXPECT_EQ(program.sequences[0].size(), 4u);
}

// The blank moves the address from token 2 to token 3, and the view column after it must be
// ignored. The end row has to be recognized behind the same name, or "-" would not close the
// sequence.
TEST(ParseObjdumpTest, FileNamesWithBlanksAndViewColumns) {
  auto program = ParseObjdump(Objdump("My Unit.pas   7   0x401010   1   x\nMy Unit.pas  -  0x401020\n"));
  ASSERT_EQ(program.sequences.size(), 1u);
  EXPECT_EQ(program.sequences[0][0].file, "My Unit.pas");
  EXPECT_EQ(program.sequences[0][0].line, 7u);
}

TEST(ParseObjdumpTest, RejectsWhatNoMapCanBeMadeFrom) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // The first text also lacks a .text header, but the entry point is checked first and names the
  // error. In the last one the 0x prefix makes the line a row, and the G then makes its address
  // unreadable.
  const Case cases[] = {
      {"no entry point", "Contents of the .debug_line section:\nA.pas 1 0x10 x\n", "start address"},
      {"no rows", Objdump(""), "no line rows"},
      {"bad address", Objdump("A.pas 3 0x40G0 x\n"), "line 9: cannot read"},
  };
  for (const auto& c : cases) {
    try {
      ParseObjdump(c.text);
      // Reached when nothing was thrown; a MapError with the wrong message fails in the handler
      // instead.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const MapError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// The sequence with the higher addresses comes first, so the order expected here comes from the
// sort across sequences. Five rows go in and four come out.
TEST(BuildSectionsTest, KeepsTheLastRowOfAnAddressAndSortsByAddress) {
  auto program = ParseObjdump(Objdump(
      "A.pas 9 0x401050 x\nA.pas 10 0x401058 x\nA.pas -  0x401060\n"
      "A.pas 3 0x401000 x\nA.pas 4 0x401000 x\nA.pas 5 0x401008 x\nA.pas -  0x401010\n"));
  auto sections = BuildSections(program);
  ASSERT_EQ(sections.size(), 1u);
  const auto& rows = sections[0].rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].line, 4u);  // line 3 covers no code
  EXPECT_EQ(rows[0].address, 0x401000u);
  EXPECT_EQ(rows[1].line, 5u);
  EXPECT_EQ(rows[2].line, 9u);
  EXPECT_EQ(rows[3].line, 10u);
}

// B.pas is read last but starts lowest. Its address lies before .text, which BuildSections does
// not check.
TEST(BuildSectionsTest, SplitsASectionWhereAddressesJump64KiB) {
  auto program = ParseObjdump(Objdump(
      "A.pas 1 0x401000 x\nA.pas 2 0x410fff x\nA.pas 3 0x420fff x\nA.pas - 0x421000\n"
      "B.pas 1 0x400000 x\nB.pas - 0x400010\n"));
  auto sections = BuildSections(program);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].file, "B.pas");  // ordered by first address
  EXPECT_EQ(sections[1].rows.size(), 2u);  // 0xFFFF apart stays together
  EXPECT_EQ(sections[2].rows.size(), 1u);  // 0x10000 apart starts a new section
  EXPECT_EQ(sections[2].file, "A.pas");
}

TEST(FormatMapTest, WritesTheLinkersLayout) {
  auto program = ParseObjdump(Objdump(
      "dir/A.pas 1 0x401000 x\nA.pas 2 0x401004 x\nA.pas 3 0x401008 x\nA.pas 4 0x40100c x\n"
      "A.pas 123456 0x401010 x\nA.pas - 0x401020\n"));
  // The rows must share one file name to end up in one section; "dir/A.pas" would get its own. The
  // change has to come before BuildSections groups them.
  program.sequences[0][0].file = "A.pas";
  std::string map = FormatMap(program, BuildSections(program), EndMarkers::Both);
  EXPECT_EQ(map,
            "\r\n Start         Length     Name                   Class\r\n"
            " 0001:00401000 00000200H .text                   CODE\r\n\r\n\r\n"
            "Line numbers for A(A.pas) segment .text\r\n\r\n"
            "     1 0001:00401000     2 0001:00401004     3 0001:00401008     4 0001:0040100C\r\n"
            "123456 0001:00401010\r\n\r\n"
            "Bound resource files\r\n\r\n\r\n"
            "Program entry point at 0001:00401000\r\n");
}

TEST(FormatMapTest, EndMarkersAndTheirOrder) {
  auto program = ParseObjdump(Objdump("A.pas 1 0x401000 x\nA.pas - 0x401004\n"));
  auto sections = BuildSections(program);
  struct Case {
    EndMarkers markers;
    std::string tail;
  };
  // The tail for None shows that the line-number part itself ends with an empty line, behind which
  // the markers are appended.
  const Case cases[] = {
      {EndMarkers::Both, "Bound resource files\r\n\r\n\r\nProgram entry point at 0001:00401000\r\n"},
      {EndMarkers::BoundResources, "Bound resource files\r\n\r\n"},
      {EndMarkers::EntryPoint, "Program entry point at 0001:00401000\r\n"},
      {EndMarkers::None, "1 0001:00401000\r\n\r\n"},
  };
  for (const auto& c : cases) {
    std::string map = FormatMap(program, sections, c.markers);
    EXPECT_TRUE(map.ends_with(c.tail)) << map;
  }
}

TEST(FormatMapTest, RejectsAddressesBeyond32Bits) {
  // One above the largest offset of eight digits, as the ELF base is 0. Parsing and grouping
  // accept 64-bit addresses; the limit applies when the map is written.
  auto program = ParseObjdump(Objdump("A.pas 1 0x100000000 x\nA.pas - 0x100000004\n"));
  EXPECT_THROW(FormatMap(program, BuildSections(program), EndMarkers::Both), MapError);
}

// A mingw-w64 program: image base 0x140000000, .text at relative address 0x1000.
std::string PeObjdump(const std::string& rows) {
  // The first line switches the parser to PE. Here .text has index 0, so its symbols carry section
  // number 1, and the entry point's offset is 0x1400014D0 - 0x140001000 = 0x4D0.
  return "Demo.exe:     file format pei-x86-64\n"
         "start address 0x00000001400014d0\n\n"
         "Idx Name            Size      VMA               LMA               File off  Algn  Flags\n"
         "  0 .text           00006d08  0000000140001000  0000000140001000  00000600  2**4  CONTENTS\n"
         "Contents of the .debug_line section:\n\nCU: /tmp/demo.c:\n"
         "File name                            Line number    Starting address    View    Stmt\n" +
         rows;
}

TEST(FormatMapTest, PeProgramsGetOffsetsFromTheirCodeSection) {
  // Taking away 0x140001000 leaves 0x584 and 0x598 for the two rows, and 0 for .text itself.
  auto program = ParseObjdump(PeObjdump("demo.c 2 0x140001584 x\ndemo.c 4 0x140001598 x\ndemo.c - 0x1400015ee\n"));
  EXPECT_TRUE(program.portableExecutable);
  std::string map = FormatMap(program, BuildSections(program), EndMarkers::EntryPoint);
  EXPECT_EQ(map,
            "\r\n Start         Length     Name                   Class\r\n"
            " 0001:00000000 00006D08H .text                   CODE\r\n\r\n\r\n"
            "Line numbers for demo(demo.c) segment .text\r\n\r\n"
            "     2 0001:00000584     4 0001:00000598\r\n\r\n"
            "Program entry point at 0001:000004D0\r\n");
}

TEST(FormatMapTest, PeRowBeforeTheCodeSectionIsAnError) {
  // The row lies 0x10 bytes before .text. It passes the parser and BuildSections and fails when
  // FormatMap works out its offset.
  auto program = ParseObjdump(PeObjdump("demo.c 2 0x140000ff0 x\ndemo.c - 0x140000ff4\n"));
  try {
    FormatMap(program, BuildSections(program), EndMarkers::Both);
    ADD_FAILURE() << "no error";
  } catch (const MapError& e) {
    EXPECT_NE(std::string(e.what()).find("demo.c line 2: address 0x140000ff0 lies before the code section"),
              std::string::npos)
        << e.what();
  }
}

// The symbol table of a PE program, as `--syms` prints it before the line rows: function
// symbols (ty 20) of .text (sec 1), external (scl 2) or static (scl 3), their values offsets in
// the section; the rest is not a function of the code.
const char* const kPeSymbols =
    "SYMBOL TABLE:\n"
    "[  0](sec -2)(fl 0x00)(ty    0)(scl 103) (nx 1) 0x0000000000000061 crtexe.c\n"
    "File \n"
    "[  2](sec  1)(fl 0x00)(ty   20)(scl   3) (nx 1) 0x0000000000000000 __mingw_invalidParameterHandler\n"
    "AUX tagndx 0 ttlsiz 0x0 lnnos 0 next 0\n"
    "[ 63](sec  1)(fl 0x00)(ty    0)(scl   3) (nx 1) 0x0000000000000000 .text\n"
    "[ 15](sec  6)(fl 0x00)(ty    0)(scl   3) (nx 0) 0x0000000000000020 managedapp\n"
    "[ 57](sec  1)(fl 0x00)(ty    0)(scl   6) (nx 0) 0x00000000000004b4 .l_startw\n"
    "[120](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000000618 main\n"
    "[118](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000000584 PrintReport\n"
    "[119](sec  2)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000000010 NotInText\n"
    "\n";

TEST(ParseObjdumpTest, ReadsTheFunctionsOfAPeSymbolTable) {
  std::string text = PeObjdump("demo.c 2 0x140001584 x\ndemo.c - 0x1400015ee\n");
  // The table must stand behind the section headers, which supply the number and start of .text,
  // and before the line rows, where its heading would no longer be recognized.
  text.insert(text.find("Contents of the .debug_line"), kPeSymbols);
  const ProgramLines program = ParseObjdump(text);
  // Three entries pass. crtexe.c has a negative section, managedapp and NotInText lie in other
  // sections, and .text and .l_startw are not of function type. The "File" and "AUX" lines do not
  // begin with a bracket.
  ASSERT_EQ(program.functions.size(), 3u);
  EXPECT_EQ(program.functions[0].name, "__mingw_invalidParameterHandler");
  EXPECT_EQ(program.functions[0].address, 0x140001000u);
  EXPECT_EQ(program.functions[1].name, "main");
  // The start of .text plus the symbol's value: 0x140001000 + 0x618. The functions keep the
  // table's order here, so main precedes PrintReport despite its higher address.
  EXPECT_EQ(program.functions[1].address, 0x140001618u);
  EXPECT_EQ(program.functions[2].name, "PrintReport");
}

TEST(ParseObjdumpTest, ReadsTheFunctionsOfAnElfSymbolTable) {
  std::string text = Objdump("A.pas 1 0x401000 x\nA.pas - 0x401004\n");
  // A tab separates section and size here, so splitting at blanks alone would not find ".text".
  // The A.pas entry fails on its two-letter flag "df", and SOMEDATA has no F.
  text.insert(text.find("Contents of the .debug_line"),
              "SYMBOL TABLE:\n"
              "0000000000000000 l    df *ABS*\t0000000000000000 A.pas\n"
              "0000000000401090 g     F .text\t0000000000000056 PASCALMAIN\n"
              "0000000000401010 l     F .text\t0000000000000010 A_$$_LOCAL\n"
              "0000000000463ce0 g     O .data\t0000000000000008 SOMEDATA\n"
              "\n");
  const ProgramLines program = ParseObjdump(text);
  ASSERT_EQ(program.functions.size(), 2u);
  EXPECT_EQ(program.functions[0].name, "PASCALMAIN");
  EXPECT_EQ(program.functions[0].address, 0x401090u);
  EXPECT_EQ(program.functions[1].name, "A_$$_LOCAL");
}

// The functions become the linker's "Publics by Value", by offset, before the line numbers;
// the map scan and the publics reader of the add-in take this layout (its tests).
TEST(FormatMapTest, WritesTheFunctionsAsPublicsByValue) {
  std::string text = PeObjdump("demo.c 2 0x140001584 x\ndemo.c - 0x1400015ee\n");
  text.insert(text.find("Contents of the .debug_line"), kPeSymbols);
  const ProgramLines program = ParseObjdump(text);
  // PrintReport now comes before main, because FormatMap sorts by offset: 0x584 is below 0x618.
  EXPECT_EQ(FormatMap(program, BuildSections(program), EndMarkers::EntryPoint),
            "\r\n Start         Length     Name                   Class\r\n"
            " 0001:00000000 00006D08H .text                   CODE\r\n\r\n\r\n"
            "  Address         Publics by Value\r\n\r\n"
            " 0001:00000000       __mingw_invalidParameterHandler\r\n"
            " 0001:00000584       PrintReport\r\n"
            " 0001:00000618       main\r\n\r\n\r\n"
            "Line numbers for demo(demo.c) segment .text\r\n\r\n"
            "     2 0001:00000584\r\n\r\n"
            "Program entry point at 0001:000004D0\r\n");
}

}  // namespace
}  // namespace dwarf2map
