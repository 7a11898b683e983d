// quillhook lookup: the module, source file and line of code addresses, from the line table
// appended to an executable.
#include <deque>
#include <iostream>
#include <map>

#include "linetable/line_table.h"
#include "linetable/table_pass.h"
#include "platform/files/mapped_file.h"
#include "crashinfo/address.h"
#include "crashinfo/address_answer.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/find_module.h"
#include "crashinfo/json_text.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {

int RunLookup(const LookupOptions& options) {
  // With load addresses given, "0x..." is an address in the process; else an offset in the code
  // section, which must fit 32 bits (the option's check took the wider reading).
  const crashinfo::HexMeaning meaning = options.bases.empty() ? crashinfo::HexMeaning::CodeOffset : crashinfo::HexMeaning::Absolute;
  std::vector<crashinfo::WrittenAddress> looked;  // each as looked up: a return address moved into its call
  std::vector<std::uint32_t> codeOffsets;
  for (const std::string& text : options.addresses) {
    const std::optional<crashinfo::WrittenAddress> address = crashinfo::ParseWrittenAddress(text, meaning);
    if (!address) {
      PrintError("\"" + crashinfo::EscapeControls(text) +
                 "\" does not fit 32 bits, so it is no offset in a code section; for an address in the "
                 "process, give the load addresses with --base NAME=ADDRESS");
      return kExitUsage;
    }
    looked.push_back(*address);
    // In a stack trace every address after the first is a return address: its call is before it.
    if (options.frames && looked.size() > 1 && address->value != 0) --looked.back().value;
    if (address->kind == crashinfo::AddressKind::CodeOffset) codeOffsets.push_back(static_cast<std::uint32_t>(looked.back().value));
  }
  // One pass over the module's records answers every code offset: no index is built for a few
  // addresses, and the entries are never all in memory. The table's other modules are walked
  // only when an address names or lies in one of them.
  const platform::MappedFile file = platform::MappedFile::Map(options.exe);
  const auto scan = [&](auto find, std::span<const std::uint32_t> offsets) {
    return linetable::NamingFile(options.exe, [&]() -> std::optional<linetable::ScanResult> {
      std::optional<linetable::ModuleRecords> records = find();
      if (!records) return std::nullopt;
      return linetable::ScanFound(std::move(*records), offsets);
    });
  };
  const std::optional<linetable::ScanResult> first =
      scan([&] { return linetable::FindModuleRecords(file.bytes(), options.module); }, codeOffsets);
  if (!ModuleFoundOrReport(options.exe, first, options.module)) return kExitTable;
  std::optional<crashinfo::ModulePlaces> places = PlacesOrReport(options.exe, first->modules, *first->moduleIndex, options.bases, [&] {
    return *linetable::NamingFile(options.exe, [&] { return linetable::ModuleNames(file.bytes()); });
  });
  if (!places) return kExitTable;

  std::vector<crashinfo::AddressAnswer> answers(looked.size());
  std::size_t nextCodeOffset = 0;
  std::map<std::size_t, std::vector<std::size_t>> elsewhere;  // by module: the answers placed there
  for (std::size_t i = 0; i < looked.size(); ++i) {
    crashinfo::AddressAnswer& answer = answers[i];
    answer.written = options.addresses[i];
    answer.address = looked[i];
    answer.returnAddress = options.frames && i > 0;
    answer.placement = places->Place(looked[i]);
    const bool codeOffset = looked[i].kind == crashinfo::AddressKind::CodeOffset;
    const std::optional<linetable::ScannedLocation>* location = codeOffset ? &first->locations[nextCodeOffset++] : nullptr;
    if (!answer.placement.placed) continue;
    if (location == nullptr) {
      elsewhere[answer.placement.placed->module].push_back(i);
    } else if (*location) {
      answer.place = crashinfo::LinePlace{(*location)->fileName, (*location)->line};
    }
  }
  // One pass over each other module for the addresses placed in it.
  std::deque<std::optional<linetable::ScanResult>> others;
  for (const auto& [module, indexes] : elsewhere) {
    std::vector<std::uint32_t> offsets;
    for (const std::size_t i : indexes) offsets.push_back(answers[i].placement.placed->address);
    others.push_back(scan([&, module = module] { return linetable::FindModuleRecordsAt(file.bytes(), module); }, offsets));
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      const std::optional<linetable::ScannedLocation>& location = others.back()->locations[k];
      if (location) answers[indexes[k]].place = crashinfo::LinePlace{location->fileName, location->line};
    }
  }
  bool allResolved = true;
  for (const crashinfo::AddressAnswer& answer : answers) {
    std::cout << (options.json ? crashinfo::AnswerJson(answer, *places) : crashinfo::AnswerLine(answer, *places)) << '\n';
    allResolved = allResolved && answer.place.has_value();
  }
  FinishStandardOutput();
  return allResolved ? kExitSuccess : kExitFailure;
}

}  // namespace quillhook
