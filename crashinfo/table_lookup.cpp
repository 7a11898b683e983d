/*
 * Turns a list of written addresses into answers that carry source lines, scanning the table's
 * records instead of building an index. ReadLookedUpAddresses parses the list and gathers its code
 * offsets; a scan of one module over those offsets yields the result that Answer takes as `first`.
 * Answer then pairs addresses with locations purely by position, so the order of the offsets must
 * not change between the steps.
 */
#include "crashinfo/table_lookup.h"

#include <map>

#include "linetable/line_table.h"

namespace crashinfo {

LookedUpAddresses ReadLookedUpAddresses(const std::vector<std::string>& written, HexMeaning meaning, bool frames) {
  LookedUpAddresses looked;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::optional<WrittenAddress> address = ParseWrittenAddress(written[i], meaning);
    if (!address) {
      // Parsing stops at the first text that is no address; those read before it stay in the
      // result.
      looked.unreadable = i;
      return looked;
    }
    looked.addresses.push_back(*address);
    // In a stack trace every address after the first is a return address: its call is before it.
    if (frames && looked.addresses.size() > 1 && address->value != 0) --looked.addresses.back().value;
    if (address->kind == AddressKind::CodeOffset) {
      // Taken from the stored address, not the parsed one, so a return address goes in already
      // lowered: with frames, a second address of 0x1010 is scanned as 0x100F.
      looked.codeOffsets.push_back(static_cast<std::uint32_t>(looked.addresses.back().value));
    }
  }
  return looked;
}

namespace {

// Both the search and the scan run inside NamingFile; a module that `find` does not locate gives
// nullopt, and nothing is scanned.
template <class Find>
std::optional<linetable::ScanResult> Scan(const std::string& exe, Find find, std::span<const std::uint32_t> offsets) {
  return linetable::NamingFile(exe, [&]() -> std::optional<linetable::ScanResult> {
    std::optional<linetable::ModuleRecords> records = find();
    if (!records) return std::nullopt;
    return linetable::ScanFound(std::move(*records), offsets);
  });
}

}  // namespace

std::optional<linetable::ScanResult> TableLookup::ScanModule(std::string_view module,
                                                             std::span<const std::uint32_t> offsets) const {
  return Scan(exe_, [&] { return linetable::FindModuleRecords(fileBytes_, module); }, offsets);
}

std::optional<linetable::ScanResult> TableLookup::ScanModuleAt(std::size_t index,
                                                               std::span<const std::uint32_t> offsets) const {
  return Scan(exe_, [&] { return linetable::FindModuleRecordsAt(fileBytes_, index); }, offsets);
}

std::vector<std::string> TableLookup::ModuleNames() const {
  return *linetable::NamingFile(exe_, [&] { return linetable::ModuleNames(fileBytes_); });
}

std::vector<AddressAnswer> TableLookup::Answer(const std::vector<std::string>& written, const LookedUpAddresses& looked,
                                               bool frames, const linetable::ScanResult& first,
                                               ModulePlaces& places) {
  const std::vector<WrittenAddress>& addresses = looked.addresses;
  std::vector<AddressAnswer> answers(addresses.size());
  std::size_t nextCodeOffset = 0;
  std::map<std::size_t, std::vector<std::size_t>> elsewhere;  // by module: the answers placed there
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    AddressAnswer& answer = answers[i];
    answer.written = written[i];
    answer.address = addresses[i];
    answer.returnAddress = frames && i > 0;
    answer.placement = places.Place(addresses[i]);
    const bool codeOffset = addresses[i].kind == AddressKind::CodeOffset;
    // The counter moves on for every code offset, even one without a place, because `first` has a
    // location for each. For an absolute address followed by two code offsets, answers 1 and 2
    // take locations 0 and 1.
    const std::optional<linetable::ScannedLocation>* location = codeOffset ? &first.locations[nextCodeOffset++] : nullptr;
    if (!answer.placement.placed) continue;
    if (location == nullptr) {
      elsewhere[answer.placement.placed->module].push_back(i);
    } else if (*location) {
      answer.place = LinePlace{(*location)->fileName, (*location)->line};
    }
  }
  // One pass over each other module for the addresses placed in it.
  for (const auto& [module, indexes] : elsewhere) {
    std::vector<std::uint32_t> offsets;
    for (const std::size_t i : indexes) offsets.push_back(answers[i].placement.placed->address);
    // The scan result is kept in a member, so it outlasts this call along with the file names the
    // answers refer to.
    others_.push_back(std::move(*ScanModuleAt(module, offsets)));
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      const std::optional<linetable::ScannedLocation>& location = others_.back().locations[k];
      // Location k belongs to offset k, hence to answer indexes[k]: if answers 1 and 4 lie in this
      // module, they take locations 0 and 1.
      if (location) answers[indexes[k]].place = LinePlace{location->fileName, location->line};
    }
  }
  return answers;
}

}  // namespace crashinfo
