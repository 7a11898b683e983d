// quillhook symbolize: a filter that adds source files and lines to the addresses in a log.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "linetable/table_pass.h"
#include "linetable/line_table.h"
#include "platform/errors.h"
#include "platform/files/mapped_file.h"
#include "tools/quillhook/address_resolver.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/find_module.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/symbolize.h"

namespace quillhook {
namespace {

struct SymbolizeOptions {
  std::string exe;
  std::string module;
};

int RunSymbolize(const SymbolizeOptions& options) {
  // The table is mapped and walked once to find the module (every record checked, no entry
  // decoded); a short log is then answered by a pass over the module's records, a long one
  // through an index built when the cut-over is passed (address_resolver.h).
  const platform::MappedFile file = platform::MappedFile::Map(options.exe);
  const std::optional<linetable::ModuleRecords> records =
      linetable::NamingFile(options.exe, [&] { return linetable::FindModuleRecords(file.bytes(), options.module); });
  if (!ModuleFoundOrReport(options.exe, records, options.module)) return kExitTable;
  const std::optional<linetable::CodeSection> code =
      CodeSectionOf(options.exe, *records->moduleIndex, records->modules[*records->moduleIndex]);
  TableResolver resolver(*records);
  // Untied, reading does not flush every line out; Symbolize flushes when input pauses.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  if (const std::optional<platform::StreamFailure> failed = Symbolize(std::cin, std::cout, resolver, code ? &*code : nullptr)) {
    if (failed->side == platform::StreamSide::Output) throw StandardOutputError(*failed);
    PrintError("standard input: " + platform::ErrnoText(failed->error));
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddSymbolizeCommand(CLI::App& parent) {
  auto options = std::make_shared<SymbolizeOptions>();
  CLI::App* sub = parent.add_subcommand(
      "symbolize",
      "Copy standard input to standard output, adding \" (Unit1.pas:29)\" after each address "
      "written 0001:00044F40, $00044F40 or 0x44F40 that the line table of EXE resolves.");
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_option("--module", options->module,
                  "Resolve in this module of the table (e.g. Tools.dpr) instead of the "
                  "executable's");
  sub->footer(
      "An address outside the module's code section (read from the PE or ELF headers of EXE, or "
      "of the .dll beside it for a DLL project's module) is left alone; where they cannot be "
      "read, each address gets the nearest line below it.\n"
      "Exit codes: 0 copied; 1 reading standard input or writing standard output failed; 2 EXE "
      "has no line table, cannot be read, has no such module, or its table is damaged; 64 a bad command line.");
  return Command{sub, [options] { return RunSymbolize(*options); }, &options->exe, kExitTable};
}

}  // namespace quillhook
