/*
 * Keeps one resolver per module index and searches the entries in order, so a module's records are
 * looked up only on the first request for it. The constructor enters the first module, and Waiting
 * takes the smallest value over the resolvers made so far.
 */
#include "crashinfo/table_resolvers.h"

#include <algorithm>
#include <cstdint>

#include "linetable/line_table.h"

namespace crashinfo {

TableResolvers::TableResolvers(std::span<const unsigned char> fileBytes, const std::string& exe,
                               linetable::ModuleRecords first)
    : fileBytes_(fileBytes), exe_(exe) {
  Add(*first.moduleIndex, std::move(first));
}

AddressResolver& TableResolvers::Of(std::size_t module) {
  for (Entry& entry : entries_) {
    if (entry.module == module) return *entry.resolver;
  }
  // The records of the module at `module`: found by its index, since names may repeat.
  std::optional<linetable::ModuleRecords> records =
      linetable::NamingFile(exe_, [&] { return linetable::FindModuleRecordsAt(fileBytes_, module); });
  return Add(module, std::move(*records));
}

std::size_t TableResolvers::Waiting() const {
  std::size_t least = SIZE_MAX;
  for (const Entry& entry : entries_) least = std::min(least, entry.resolver->Waiting());
  return least;
}

AddressResolver& TableResolvers::Add(std::size_t module, linetable::ModuleRecords records) {
  // The records go to the heap before the resolver is built on them: when entries_ grows, only the
  // pointers move and the resolver's reference holds.
  auto kept = std::make_unique<linetable::ModuleRecords>(std::move(records));
  auto resolver = std::make_unique<TableResolver>(*kept);
  entries_.push_back({module, std::move(kept), std::move(resolver)});
  return *entries_.back().resolver;
}

}  // namespace crashinfo
