// quillhook symbolize: a filter that adds source files and lines to the addresses in a log.
#include <iostream>
#include <memory>

#include "linetable/table_pass.h"
#include "linetable/line_table.h"
#include "platform/errors.h"
#include "platform/files/mapped_file.h"
#include "crashinfo/address_resolver.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/find_module.h"
#include "tools/quillhook/standard_output.h"
#include "crashinfo/symbolize.h"
#include "tools/quillhook/symbolize_input.h"

namespace quillhook {
namespace {

// A resolver for each module of the table, made when an address first lies in it: the module
// asked for (or the executable's) is found first, as every run needs it; another one only
// when a MODULE+0xOFFSET or an absolute address lies in it.
class TableResolvers final : public crashinfo::ModuleResolvers {
 public:
  TableResolvers(std::span<const unsigned char> fileBytes, const std::string& exe, linetable::ModuleRecords first)
      : fileBytes_(fileBytes), exe_(exe) {
    Add(*first.moduleIndex, std::move(first));
  }

  crashinfo::AddressResolver& Of(std::size_t module) override {
    for (Entry& entry : entries_) {
      if (entry.module == module) return *entry.resolver;
    }
    // The records of the module at `module`: found by its index, since names may repeat.
    std::optional<linetable::ModuleRecords> records =
        linetable::NamingFile(exe_, [&] { return linetable::FindModuleRecordsAt(fileBytes_, module); });
    return Add(module, std::move(*records));
  }

  std::size_t Waiting() const override {
    std::size_t least = SIZE_MAX;
    for (const Entry& entry : entries_) least = std::min(least, entry.resolver->Waiting());
    return least;
  }

 private:
  struct Entry {
    std::size_t module;
    std::unique_ptr<linetable::ModuleRecords> records;  // where the resolver reads; kept in place
    std::unique_ptr<crashinfo::TableResolver> resolver;
  };

  crashinfo::AddressResolver& Add(std::size_t module, linetable::ModuleRecords records) {
    auto kept = std::make_unique<linetable::ModuleRecords>(std::move(records));
    auto resolver = std::make_unique<crashinfo::TableResolver>(*kept);
    entries_.push_back({module, std::move(kept), std::move(resolver)});
    return *entries_.back().resolver;
  }

  std::span<const unsigned char> fileBytes_;
  const std::string& exe_;
  std::vector<Entry> entries_;
};

}  // namespace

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
  TableResolvers resolvers(file.bytes(), options.exe, std::move(*records));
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
