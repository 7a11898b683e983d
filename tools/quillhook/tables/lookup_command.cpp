// quillhook lookup: the module, source file and line of code addresses, from the line table
// appended to an executable (crashinfo/table_lookup.h answers them).
#include <iostream>

#include "crashinfo/address_answer.h"
#include "crashinfo/json_text.h"
#include "crashinfo/table_lookup.h"
#include "platform/files/mapped_file.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/tables/find_module.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {

int RunLookup(const LookupOptions& options) {
  // With load addresses given, "0x..." is an address in the process; else an offset in the code
  // section, which must fit 32 bits (the option's check took the wider reading).
  const crashinfo::HexMeaning meaning =
      options.bases.empty() ? crashinfo::HexMeaning::CodeOffset : crashinfo::HexMeaning::Absolute;
  const crashinfo::LookedUpAddresses looked = crashinfo::ReadLookedUpAddresses(options.addresses, meaning, options.frames);
  if (looked.unreadable) {
    PrintError("\"" + crashinfo::EscapeControls(options.addresses[*looked.unreadable]) +
               "\" does not fit 32 bits, so it is no offset in a code section; for an address in the "
               "process, give the load addresses with --base NAME=ADDRESS");
    return kExitUsage;
  }
  const platform::MappedFile file = platform::MappedFile::Map(options.exe);
  crashinfo::TableLookup table(options.exe, file.bytes());
  const std::optional<linetable::ScanResult> first = table.ScanModule(options.module, looked.codeOffsets);
  if (!ModuleFoundOrReport(options.exe, first, options.module)) return kExitTable;
  std::optional<crashinfo::ModulePlaces> places =
      PlacesOrReport(options.exe, first->modules, *first->moduleIndex, options.bases, [&] { return table.ModuleNames(); });
  if (!places) return kExitTable;

  bool allResolved = true;
  for (const crashinfo::AddressAnswer& answer : table.Answer(options.addresses, looked, options.frames, *first, *places)) {
    std::cout << (options.json ? crashinfo::AnswerJson(answer, *places) : crashinfo::AnswerLine(answer, *places)) << '\n';
    allResolved = allResolved && answer.place.has_value();
  }
  FinishStandardOutput();
  return allResolved ? kExitSuccess : kExitFailure;
}

}  // namespace quillhook
