/*
 * Makes a Breakpad symbol file for one module, checking its program file first and its map second
 * and stopping at the first obstacle. The PE headers supply the machine and the ids, the map
 * supplies line numbers and public symbols, and WriteBreakpadSymbols joins them. An obstacle is
 * returned as a ModuleSymbolsFailure holding what Describe needs for its message. Only the
 * exception types caught here become such values; others reach the caller.
 */
#include "crashinfo/module_symbols.h"

#include <cstdio>
#include <optional>

#include "crashinfo/module_places.h"
#include "image/code_section.h"
#include "linetable/map_publics.h"
#include "linetable/map_scan.h"
#include "linetable/module_paths.h"
#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/whole_file.h"

namespace crashinfo {

std::string Describe(const ModuleSymbolsFailure& failure) {
  using Kind = ModuleSymbolsFailure::Kind;
  switch (failure.kind) {
    case Kind::Folder: return failure.file + ": is a folder, not a module" + failure.whose;
    case Kind::NoFile: return failure.file + ": no such file" + failure.whose;
    case Kind::NotPe:
      return failure.file + ": not a Windows PE module, or its headers cannot be read (export writes symbols for PE "
                            "modules)";
    case Kind::Machine: {
      char machine[8];
      // A 16-bit value takes at most four hex digits, so the text and its terminator fit the
      // buffer; 0x1C0 is shown as 01C0.
      std::snprintf(machine, sizeof machine, "%04X", failure.machine);
      return failure.file + ": machine 0x" + machine + " is neither x86 nor x86-64";
    }
    // The detail is already a whole message, so no file name is put before it.
    case Kind::MapProblem: return failure.detail;
    case Kind::NoPublics:
      return failure.file + ": has no \"Publics by Value\" section, which names the functions (a detailed map has one)";
  }
  return {};
}

std::variant<ModuleSymbols, ModuleSymbolsFailure> MakeModuleSymbols(const std::string& exe, std::size_t index,
                                                                    const std::string& modulePath,
                                                                    linetable::HostVersion hostVersion) {
  using Kind = ModuleSymbolsFailure::Kind;
  const std::string moduleName = linetable::ModuleNameFor(modulePath);
  const std::string file = ProgramFileOf(exe, index, moduleName);
  const std::string whose = index == 0 ? "" : " (the module of " + modulePath + ", looked for beside " + exe + ")";
  // `what` is the file at fault: the program file in the early checks, the map path in the later
  // ones.
  const auto failed = [&](Kind kind, const std::string& what, std::uint16_t machine = 0, std::string detail = {}) {
    return ModuleSymbolsFailure{kind, what, whose, machine, std::move(detail)};
  };
  // Must precede the next check, which would report a folder as a missing file.
  if (platform::IsFolder(file)) return failed(Kind::Folder, file);
  if (!platform::IsRegularFile(file)) return failed(Kind::NoFile, file);
  const std::optional<image::CodeSection> code = image::ReadCodeSection(file);
  // Unreadable headers and a format other than PE share one failure kind.
  if (!code || code->format != image::CodeSection::Format::Pe) return failed(Kind::NotPe, file);
  const std::optional<std::string> arch = BreakpadArch(code->machine);
  if (!arch) return failed(Kind::Machine, file, code->machine);

  const std::string mapPath = linetable::MapPathFor(modulePath);
  platform::WholeFile map;
  try {
    map = platform::ReadWholeFile(mapPath);
  } catch (const platform::Error& e) {
    return failed(Kind::MapProblem, mapPath, 0, e.what());
  }
  // Declared outside the try block because its sections are needed when the symbols are written.
  linetable::KeepingSink lines;
  try {
    // The scan can fail in two ways: a returned problem, which carries its location, or a
    // ConversionError. Both end as MapProblem.
    if (const std::optional<linetable::MapProblem> problem =
            linetable::ScanLineNumbers(map.text(), mapPath, hostVersion, lines)) {
      return failed(Kind::MapProblem, mapPath, 0, linetable::DescribeLocation(*problem));
    }
  } catch (const platform::ConversionError& e) {  // a line number or address that is no number
    return failed(Kind::MapProblem, mapPath, 0, e.what());
  }
  const std::optional<std::vector<linetable::PublicSymbol>> publics = linetable::ReadPublicsByValue(map.text());
  // Only a missing section fails; a section that yields an empty list goes on.
  if (!publics) return failed(Kind::NoPublics, mapPath);

  ModuleSymbols symbols;
  // Has to be filled before the next line, which passes symbols.module to the writer.
  symbols.module = {std::string(linetable::FileNamePart(file)), *arch, DebugIdOf(*code), CodeIdOf(*code)};
  symbols.text = WriteBreakpadSymbols(symbols.module, lines.sections, *publics, *code, symbols.counts);
  return symbols;
}

// Returns the path as separate parts and leaves joining them to the caller. For "Tools.dll" the
// last part is "Tools.dll.sym".
std::vector<std::string> StorePath(const BreakpadModule& module) {
  return {module.name, module.debugId, module.name + ".sym"};
}

}  // namespace crashinfo
