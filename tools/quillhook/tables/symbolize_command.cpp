// quillhook symbolize: a filter that adds source files and lines to the addresses in a log.
#include <iostream>

#include "crashinfo/symbolize.h"
#include "crashinfo/table_resolvers.h"
#include "linetable/line_table.h"
#include "linetable/table_pass.h"
#include "platform/errors.h"
#include "platform/files/mapped_file.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/tables/find_module.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/tables/symbolize_input.h"

namespace quillhook {

int RunSymbolize(const SymbolizeOptions& options) {
  // The table is mapped and walked once to find the module (every record checked, no entry
  // decoded); a short log is then answered by a pass over the module's records, a long one
  // through an index built when the cut-over is passed (address_resolver.h).
  const platform::MappedFile file = platform::MappedFile::Map(options.exe);
  std::optional<linetable::ModuleRecords> records =
      linetable::NamingFile(options.exe, [&] { return linetable::FindModuleRecords(file.bytes(), options.module); });
  if (!ModuleFoundOrReport(options.exe, records, options.module)) return kExitTable;
  std::optional<crashinfo::ModulePlaces> places =
      PlacesOrReport(options.exe, records->modules, *records->moduleIndex, options.bases, [&] {
        return *linetable::NamingFile(options.exe, [&] { return linetable::ModuleNames(file.bytes()); });
      });
  if (!places) return kExitTable;
  crashinfo::TableResolvers resolvers(file.bytes(), options.exe, std::move(*records));
  // Untied, reading does not flush every line out; Symbolize flushes when input pauses.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const crashinfo::SymbolizeSetup setup{options.frames ? crashinfo::AddressRole::Frames : crashinfo::AddressRole::AsWritten,
                             options.json ? crashinfo::SymbolizeOutput::Json : crashinfo::SymbolizeOutput::Annotated, &StandardInputWaits};
  if (const std::optional<platform::StreamFailure> failed = crashinfo::Symbolize(std::cin, std::cout, *places, resolvers, setup)) {
    if (failed->side == platform::StreamSide::Output) throw StandardOutputError(*failed);
    PrintError("standard input: " + platform::ErrnoText(failed->error));
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace quillhook
