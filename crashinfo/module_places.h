// Where the addresses of a crash report lie: which module of the line table holds each one, and
// its address as the table counts (an offset in the module's code section). An offset in the
// code section belongs to the module asked for (the executable's by default); "Tools.dll+0x1a2b4"
// to the module it names, turned into an offset through that module's section headers; an
// absolute address to the module whose image holds it, once its load address is known (the
// executable's from its own header unless given, a DLL's only when given).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/code_section.h"
#include "crashinfo/address.h"

namespace crashinfo {

// A module's load address as --base gives it: "Tools.dll=0x10000000".
struct LoadBase {
  std::string module;  // as written
  std::uint64_t address = 0;
};

// "NAME=ADDRESS" (ADDRESS as 0x..., $... or plain hex, up to 64 bits); nullopt when it is not.
std::optional<LoadBase> ParseLoadBase(std::string_view text);

// Whether `written` names the module `projectName` (Tools.dpr) whose program file is
// `programFile` (Tools.dll): either name, with or without its extension, letter case aside (as
// Windows compares file names; letters beyond ASCII must match exactly).
bool NamesModule(std::string_view written, std::string_view projectName, std::string_view programFile);

// The program file of module `index` of `exe`'s table, named `name`: `exe` for the first, else
// the .dll beside `exe` with the name's last three characters replaced ("Tools.dpr" ->
// "Tools.dll"); empty when the name is too short to have an extension.
std::string ProgramFileOf(const std::string& exe, std::size_t index, const std::string& name);

// Why an address has no place.
enum class Unplaced {
  NoSuchModule,    // MODULE+0xOFFSET names no module of the table
  HeadersUnread,   // the module's program file (its section headers) cannot be read
  OutsideCode,     // in the module, but not in its code section
  OutsideModules,  // an absolute address in no module whose load address is known
};

struct PlacedAddress {
  std::size_t module = 0;
  std::uint32_t address = 0;  // as the table counts
};

// Where an address lies: placed in a module's code, or why not (exactly one of the two).
struct Placement {
  std::optional<PlacedAddress> placed;
  std::optional<Unplaced> why;        // why it has no place; nullopt when placed
  std::optional<std::size_t> module;  // the module it was looked for in, when one
};

// What the placing knows of one module of the table.
struct PlacedModule {
  std::string name;                           // as the table has it: "Tools.dpr"
  std::string programFile;                    // its executable: EXE itself, or the .dll beside it
  std::optional<image::CodeSection> code;  // from its headers, when they can be read
  std::optional<std::uint64_t> base;          // its load address, when known
};

// Gives the names of every module of the table, in table order (a walk over the whole table).
using AllModuleNames = std::function<std::vector<std::string>()>;

class ModulePlaces {
 public:
  // The modules of `exe`'s table: `known` are the names up to the module code offsets belong to,
  // `defaultModule` (its index); the others are asked of `allNames` only when an address needs
  // them, so that a log of code offsets costs no walk over the table. With `absolute`, the
  // executable's module lies at its header's image base unless `bases` says otherwise; a DLL's
  // module only where `bases` says. With bases, every name is read at once.
  ModulePlaces(std::string exe, std::vector<std::string> known, std::size_t defaultModule, std::vector<LoadBase> bases,
               bool absolute, AllModuleNames allNames);
  // Modules whose code sections are given, none read from a file: for tests.
  ModulePlaces(std::vector<PlacedModule> modules, std::size_t defaultModule, bool absolute);

  // The first of the bases that names no module of the table, if any.
  const LoadBase* UnknownBase();
  // How "$...", "0x..." and plain hex are read: absolute once load addresses are given.
  HexMeaning Meaning() const { return absolute_ ? HexMeaning::Absolute : HexMeaning::CodeOffset; }
  Placement Place(const WrittenAddress& address);
  // The modules read so far (the default one and those before it; all once an address needed them).
  const std::vector<PlacedModule>& modules() const { return modules_; }
  // Every module of the table.
  const std::vector<PlacedModule>& AllModules();
  std::size_t defaultModule() const { return default_; }

 private:
  void Add(std::string name);
  std::optional<std::size_t> Named(std::string_view written);
  Placement InModule(std::size_t module, std::uint64_t rva) const;

  std::string exe_;
  std::vector<PlacedModule> modules_;
  std::size_t default_ = 0;
  std::vector<LoadBase> bases_;
  bool absolute_ = false;
  AllModuleNames allNames_;  // empty once every module is known
};

}  // namespace crashinfo
