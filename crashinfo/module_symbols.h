// The symbol file of one module of a build, for crash-report services, made in memory: from the
// module's map (the same scan of the line-number part that the append reads, plus the map's
// publics) and from the PE headers of its program file (the executable, or the DLL beside it).
// What stops a module is a value, said in words by its Describe.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "crashinfo/breakpad_symbols.h"
#include "linetable/line_table.h"

namespace crashinfo {

// One module of the build and its symbol file, made.
struct ModuleSymbols {
  BreakpadModule module;
  std::string text;
  BreakpadCounts counts;
};

// Why a module's symbol file cannot be made.
struct ModuleSymbolsFailure {
  enum class Kind {
    Folder,      // the program file is a folder
    NoFile,      // there is no program file
    NotPe,       // its headers are no PE headers, or cannot be read
    Machine,     // a machine neither x86 nor x86-64
    MapProblem,  // the map cannot be read, or is not in the expected layout: `detail` says where and what
    NoPublics,   // the map has no "Publics by Value" section
  };
  Kind kind = Kind::NoFile;
  std::string file;         // the program file, or the map for MapProblem and NoPublics
  std::string whose;        // for a DLL project's module: " (the module of PROJECT, looked for beside EXE)"
  std::uint16_t machine = 0;  // Machine
  std::string detail;       // MapProblem: the whole message of the read or the scan
};

// The message for people: "Tools.dll: no such file (the module of Tools.dpr, looked for beside
// Demo.exe)".
std::string Describe(const ModuleSymbolsFailure& failure);

// The symbol file of module `index` of the build of `exe` (0: `exe` itself, named by `modulePath`
// = `exe`; else the DLL project `modulePath`), its map read for `hostVersion`.
std::variant<ModuleSymbols, ModuleSymbolsFailure> MakeModuleSymbols(const std::string& exe, std::size_t index,
                                                                    const std::string& modulePath,
                                                                    linetable::HostVersion hostVersion);

// Where a symbol store keeps the file: NAME/DEBUGID/NAME.sym, NAME being the module's file name
// (Breakpad's layout, which drops a trailing ".pdb" only, and a module without a PDB has none).
std::vector<std::string> StorePath(const BreakpadModule& module);

}  // namespace crashinfo
