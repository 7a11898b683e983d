// The example's map writer: turns the line information of a program, as binutils' objdump
// prints it (`objdump --wide -f -h --syms --dwarf=decodedline`), into a detailed map in the host
// linker's layout, so that the add-in can build its line table from a program compiled by
// Free Pascal (ELF) or by mingw-w64 (a Windows PE program). It is a tool of the bundled
// example, not part of the add-in.
//
// Addresses are written as offsets in one segment 0001. For an ELF program the segment
// starts at address 0, so a map offset is the program's own run-time address (the address
// Free Pascal prints for an unhandled exception). For a PE program the segment is the code
// section, as in the host linker's own maps: an offset is the address minus the start of
// .text, which a running program finds as its exception address minus its image base and
// the section's relative address, wherever Windows loaded it. Offsets must be below 2^32.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dwarf2map {

// A line or input the map cannot be made from; the message says where and what.
class MapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LineRow {
  std::string file;      // the source file's name as the line table gives it
  std::uint32_t line = 0;
  std::uint64_t address = 0;
};

// A function of the program's symbol table (objdump --syms), at its run-time address.
struct FunctionSymbol {
  std::string name;
  std::uint64_t address = 0;
};

// What the map is made of: the program's entry point, its code section, its line rows
// grouped into sequences (runs of rows that end at an end-of-sequence row), and the functions
// its symbol table places in the code section.
struct ProgramLines {
  bool portableExecutable = false;  // a Windows PE program ("file format pei-...")
  std::uint64_t entry = 0;
  std::uint64_t textStart = 0;
  std::uint64_t textSize = 0;
  std::vector<std::vector<LineRow>> sequences;
  std::vector<FunctionSymbol> functions;
};

// Reads objdump's text. The symbol table, when given (--syms), gives the functions: in an ELF
// program the symbols flagged F in .text ("ADDRESS g     F .text SIZE NAME"); in a PE program
// the COFF symbols of function type (ty 20) in the .text section, external or static
// ("[n](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0xOFFSET NAME", the value an offset in the
// section). MapError (naming the line) for a row it cannot read, or when the
// entry point, the .text section or every line row is missing.
ProgramLines ParseObjdump(std::string_view text);

// One "Line numbers for" section of the map: the rows of one source file, sorted by address,
// one row per address, no two neighbours 64 KiB or more apart (the line table's delta codes
// step by less than that).
struct MapSection {
  std::string file;
  std::vector<LineRow> rows;
};

// Groups the rows into sections. Within a sequence, a row followed by one at the same address
// covers no code and is left out. Sections are ordered by their first address.
std::vector<MapSection> BuildSections(const ProgramLines& program);

// Which end markers follow the line-number part, in the linker's order.
enum class EndMarkers { Both, BoundResources, EntryPoint, None };

// The whole map text, CR LF line ends. When the program has functions, the map has the
// linker's "Address Publics by Value" section before the line numbers: one line
// " 0001:OFFSET       NAME" per function, by offset (of several at one offset, by name). MapError for an offset at or above 2^32, or, in a PE
// program, for an address before the start of .text.
std::string FormatMap(const ProgramLines& program, const std::vector<MapSection>& sections,
                      EndMarkers markers);

}  // namespace dwarf2map
