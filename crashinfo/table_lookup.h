// Answering a few addresses from the line table of a mapped executable, as `lookup` does: one
// pass over the records of the module asked for answers every code offset (no index is built
// for a few addresses, and the entries are never all in memory); the table's other modules are
// walked only when an address names or lies in one of them, once each for all its addresses.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crashinfo/address.h"
#include "crashinfo/address_answer.h"
#include "crashinfo/module_places.h"
#include "linetable/table_pass.h"

namespace crashinfo {

// The addresses as written, read the way they are looked up: with `meaning`; with `frames`,
// every one after the first is a return address and is looked up one byte back, inside its
// call. `unreadable` is the index of the first one that is no address under `meaning` (an
// offset that does not fit 32 bits without load addresses); nothing else is read then.
struct LookedUpAddresses {
  std::vector<WrittenAddress> addresses;
  std::vector<std::uint32_t> codeOffsets;  // the values of the code offsets among them, in order
  std::optional<std::size_t> unreadable;
};
LookedUpAddresses ReadLookedUpAddresses(const std::vector<std::string>& written, HexMeaning meaning, bool frames);

// The line table of the executable `exe`, mapped as `fileBytes`, for answering addresses.
class TableLookup {
 public:
  TableLookup(std::string exe, std::span<const unsigned char> fileBytes) : exe_(std::move(exe)), fileBytes_(fileBytes) {}

  // The module named `module` scanned for `offsets`; nullopt when the table is not there. A
  // damaged table throws linetable::TableError naming `exe`.
  std::optional<linetable::ScanResult> ScanModule(std::string_view module, std::span<const std::uint32_t> offsets) const;
  // The module at `index` scanned for `offsets` (names may repeat in a table).
  std::optional<linetable::ScanResult> ScanModuleAt(std::size_t index, std::span<const std::uint32_t> offsets) const;
  // The names of every module of the table, in order.
  std::vector<std::string> ModuleNames() const;

  // The answer for each address of `looked` (read from `written`, in order): `first` is the
  // scan of the module asked for, for `looked.codeOffsets`; addresses placed in other modules
  // are answered by one scan of each. The answers' file names point into `first` and into the
  // scans this lookup keeps: they live as long as both.
  std::vector<AddressAnswer> Answer(const std::vector<std::string>& written, const LookedUpAddresses& looked, bool frames,
                                    const linetable::ScanResult& first, ModulePlaces& places);

 private:
  std::string exe_;
  std::span<const unsigned char> fileBytes_;
  std::deque<linetable::ScanResult> others_;  // the scans of other modules, kept in place
};

}  // namespace crashinfo
