// quillhook export: symbol files for crash-report services, one per module of the build (the
// program, then each DLL project), from the same maps `append` reads (the same scan of the
// line-number part, plus the map's publics) and from each module's PE headers. Every module is
// read and its file made in memory before anything is written, so a module that cannot be used
// leaves the output folder as it was; each file is then written atomically (a file of the same
// path, an older export of the same build, is replaced whole), and nothing else is touched.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "image/code_section.h"
#include "linetable/map_publics.h"
#include "linetable/map_scan.h"
#include "linetable/module_paths.h"
#include "platform/text/ascii_text.h"
#include "platform/counted.h"
#include "platform/errors.h"
#include "platform/files/atomic_replace.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/files/whole_file.h"
#include "crashinfo/breakpad_symbols.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/find_module.h"
#include "crashinfo/module_places.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// One module of the build and its symbol file, made.
struct ModuleSymbols {
  crashinfo::BreakpadModule module;
  std::string text;
  crashinfo::BreakpadCounts counts;
};

// The symbol file of module `index` (`modulePath` being EXE or the DLL project); nullopt once
// PrintError has said why it cannot be made.
std::optional<ModuleSymbols> MakeModuleSymbols(const ExportOptions& options, std::size_t index,
                                               const std::string& modulePath) {
  const std::string moduleName = linetable::ModuleNameFor(modulePath);
  const std::string file = crashinfo::ProgramFileOf(options.exe, index, moduleName);
  const std::string whose = index == 0 ? "" : " (the module of " + modulePath + ", looked for beside " + options.exe + ")";
  if (platform::IsFolder(file)) {
    PrintError(file + ": is a folder, not a module" + whose);
    return std::nullopt;
  }
  if (!platform::IsRegularFile(file)) {
    PrintError(file + ": no such file" + whose);
    return std::nullopt;
  }
  const std::optional<image::CodeSection> code = image::ReadCodeSection(file);
  if (!code || code->format != image::CodeSection::Format::Pe) {
    PrintError(file + ": not a Windows PE module, or its headers cannot be read (export writes symbols for PE "
                      "modules)");
    return std::nullopt;
  }
  const std::optional<std::string> arch = crashinfo::BreakpadArch(code->machine);
  if (!arch) {
    char machine[8];
    std::snprintf(machine, sizeof machine, "%04X", code->machine);
    PrintError(file + ": machine 0x" + machine + " is neither x86 nor x86-64");
    return std::nullopt;
  }

  const std::string mapPath = linetable::MapPathFor(modulePath);
  platform::WholeFile map;
  try {
    map = platform::ReadWholeFile(mapPath);
  } catch (const platform::Error& e) {
    PrintError(e.what());
    return std::nullopt;
  }
  linetable::KeepingSink lines;
  try {
    if (const std::optional<linetable::MapProblem> problem = linetable::ScanLineNumbers(
            map.text(), mapPath, *linetable::HostVersionOf(options.inputs.hostVersion), lines)) {
      PrintError(linetable::DescribeLocation(*problem));
      return std::nullopt;
    }
  } catch (const platform::ConversionError& e) {  // a line number or address that is no number
    PrintError(e.what());
    return std::nullopt;
  }
  const std::optional<std::vector<linetable::PublicSymbol>> publics = linetable::ReadPublicsByValue(map.text());
  if (!publics) {
    PrintError(mapPath + ": has no \"Publics by Value\" section, which names the functions (a detailed map has one)");
    return std::nullopt;
  }

  ModuleSymbols symbols;
  symbols.module = {std::string(linetable::FileNamePart(file)), *arch, crashinfo::DebugIdOf(*code), crashinfo::CodeIdOf(*code)};
  symbols.text = crashinfo::WriteBreakpadSymbols(symbols.module, lines.sections, *publics, *code, symbols.counts);
  return symbols;
}

// Where a symbol store keeps the file: NAME/DEBUGID/NAME.sym, NAME being the module's file name
// (Breakpad's layout, which drops a trailing ".pdb" only, and a module without a PDB has none).
std::vector<std::string> StorePath(const crashinfo::BreakpadModule& module) {
  return {module.name, module.debugId, module.name + ".sym"};
}

}  // namespace

int RunExport(const ExportOptions& options) {
  if (!options.inputs.dllProjects.empty() && options.output.empty()) {
    // The command line's check says so first; kept for any other caller.
    PrintError("--output DIR is needed with --dll: a build of several modules gives a file for each");
    return kExitUsage;
  }
  std::vector<ModuleSymbols> modules;
  for (std::size_t index = 0; index <= options.inputs.dllProjects.size(); ++index) {
    const std::string& modulePath = index == 0 ? options.exe : options.inputs.dllProjects[index - 1];
    std::optional<ModuleSymbols> symbols = MakeModuleSymbols(options, index, modulePath);
    if (!symbols) {
      PrintError(options.exe + ": no symbol files written");
      return kExitFailure;
    }
    for (const ModuleSymbols& earlier : modules) {
      if (platform::AsciiIEquals(earlier.module.name, symbols->module.name) &&
          earlier.module.debugId == symbols->module.debugId) {
        PrintError(symbols->module.name + ": the same module twice (given twice with --dll?); no symbol files written");
        return kExitUsage;
      }
    }
    modules.push_back(std::move(*symbols));
  }

  if (options.output.empty()) {
    std::cout << modules.front().text;
    FinishStandardOutput();
    return kExitSuccess;
  }
  for (const ModuleSymbols& symbols : modules) {
    const std::vector<std::string> parts = StorePath(symbols.module);
    const std::string folder = platform::JoinPath(platform::JoinPath(options.output, parts[0]), parts[1]);
    platform::CreateFolders(folder);
    const std::string path = platform::JoinPath(folder, parts[2]);
    platform::WriteFileAtomically(path, symbols.text);
    std::cout << "wrote " << path << ": " << platform::Counted(symbols.counts.functions, "function", "functions") << ", "
              << platform::Counted(symbols.counts.lines, "line record", "line records") << ", "
              << platform::Counted(symbols.counts.files, "source file", "source files") << '\n';
  }
  FinishStandardOutput();
  return kExitSuccess;
}

}  // namespace quillhook
