// quillhook export: symbol files for crash-report services, one per module of the build (the
// program, then each DLL project; crashinfo/module_symbols.h makes each). Every module is read
// and its file made in memory before anything is written, so a module that cannot be used
// leaves the output folder as it was; each file is then written atomically (a file of the same
// path, an older export of the same build, is replaced whole), and nothing else is touched.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "crashinfo/module_symbols.h"
#include "linetable/line_table.h"
#include "platform/counted.h"
#include "platform/files/atomic_replace.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/text/ascii_text.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {

int RunExport(const ExportOptions& options) {
  if (!options.inputs.dllProjects.empty() && options.output.empty()) {
    // The command line's check says so first; kept for any other caller.
    PrintError("--output DIR is needed with --dll: a build of several modules gives a file for each");
    return kExitUsage;
  }
  std::vector<crashinfo::ModuleSymbols> modules;
  for (std::size_t index = 0; index <= options.inputs.dllProjects.size(); ++index) {
    const std::string& modulePath = index == 0 ? options.exe : options.inputs.dllProjects[index - 1];
    auto made = crashinfo::MakeModuleSymbols(options.exe, index, modulePath,
                                             *linetable::HostVersionOf(options.inputs.hostVersion));
    if (const auto* failure = std::get_if<crashinfo::ModuleSymbolsFailure>(&made)) {
      PrintError(crashinfo::Describe(*failure));
      PrintError(options.exe + ": no symbol files written");
      return kExitFailure;
    }
    crashinfo::ModuleSymbols& symbols = std::get<crashinfo::ModuleSymbols>(made);
    for (const crashinfo::ModuleSymbols& earlier : modules) {
      if (platform::AsciiIEquals(earlier.module.name, symbols.module.name) &&
          earlier.module.debugId == symbols.module.debugId) {
        PrintError(symbols.module.name + ": the same module twice (given twice with --dll?); no symbol files written");
        return kExitUsage;
      }
    }
    modules.push_back(std::move(symbols));
  }

  if (options.output.empty()) {
    std::cout << modules.front().text;
    FinishStandardOutput();
    return kExitSuccess;
  }
  for (const crashinfo::ModuleSymbols& symbols : modules) {
    const std::vector<std::string> parts = crashinfo::StorePath(symbols.module);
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
