// The Breakpad text symbol format, as crash-report services (Breakpad's processor, Sentry,
// Mozilla's symbol server) read it, for one PE module from its map: its publics as functions,
// its line-number part as line records. Every address is an RVA, counted from the image's load
// address: a map offset in segment 0001 lies `code.rva + offset` past it.
//
//   MODULE windows x86|x86_64 DEBUGID NAME
//   INFO CODE_ID CODEID NAME
//   FILE n name                         a source file of the line-number part, n from 0
//   FUNC [m ]rva size 0 name            a public of the code segment, to the next one (or the
//                                       end of the code section); "m": several publics there
//   rva size line n                     line records of the FUNC above, inside it
//   PUBLIC [m ]rva 0 name               the same publics again, as the symbol table
// Numbers are lowercase hexadecimal but for line numbers and file numbers; lines end in LF.
// Names are UTF-8, read from the map by the rule of json_text.h (UTF-8 when valid, else the
// IDE's Windows-1252), control characters written \xNN so that a name keeps to its line.
//
// Line records answer as `quillhook lookup` does: an address has the line of the entry with the
// greatest address not above it (of several entries at one address, the first in map order),
// up to the end of the code section; entries outside the code section are left out. A line
// that runs across the start of a function is cut there and goes on in the function's own
// records, so every address inside a function has its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/code_section.h"
#include "linetable/map_publics.h"
#include "linetable/map_scan.h"

namespace crashinfo {

// Who the module is, as the MODULE and INFO CODE_ID records say it.
struct BreakpadModule {
  std::string name;     // the module's file name (Demo.exe, Tools.dll)
  std::string arch;     // x86 or x86_64
  std::string debugId;  // DebugIdOf
  std::string codeId;   // CodeIdOf
};

// "x86" for IMAGE_FILE_MACHINE_I386, "x86_64" for IMAGE_FILE_MACHINE_AMD64; nullopt for others.
std::optional<std::string> BreakpadArch(std::uint16_t machine);

// The code identifier of a PE module, as Windows' symbol servers and crash reporters write it:
// the COFF header's TimeDateStamp in 8 uppercase hexadecimal digits, then SizeOfImage in
// lowercase hexadecimal without leading zeros ("%08X%x", e.g. 6B23D55F3f000).
std::string CodeIdOf(const image::CodeSection& code);

// The debug identifier of a PE module without a CodeView record (no PDB: the linker of a Pascal
// IDE and mingw-w64 without --build-id write none). Such a module has no GUID and age to give
// the usual 33-digit identifier, so its identifier is its code identifier, read as a "PDB 2.0"
// identifier (a 32-bit signature, then the age in hexadecimal) with TimeDateStamp as the
// signature and SizeOfImage as the age: "%08X%x", the same text as CodeIdOf. That is how the
// crash-report tools name such a module: sentry-cli reads `6B23D55F3f000` as the debug id
// 6B23D55F-3f000, and `sentry-cli debug-files find CODEID` finds the symbol file by it, while
// the executable itself shows the nil debug id (it has no CodeView record) and that code id;
// an all-zero id would make the symbol file unusable ("missing debug identifier").
std::string DebugIdOf(const image::CodeSection& code);

struct BreakpadCounts {
  std::size_t files = 0;
  std::size_t functions = 0;
  std::size_t lines = 0;  // line records written
};

// The symbol file of `module`: `sections` as the map scan kept them, `publics` as
// ReadPublicsByValue read them (only those of segment 0001 inside the code section count), both
// placed by `code`, the module's code section.
std::string WriteBreakpadSymbols(const BreakpadModule& module, const std::vector<linetable::KeepingSink::Section>& sections,
                                 const std::vector<linetable::PublicSymbol>& publics,
                                 const image::CodeSection& code, BreakpadCounts& counts);

}  // namespace crashinfo
