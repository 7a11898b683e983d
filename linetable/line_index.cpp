#include "linetable/line_index.h"

#include <algorithm>

#include "platform/ascii_text.h"
#include "platform/errors.h"

namespace linetable {

const ModuleRecord* FindModule(const LineTable& table, std::string_view name) {
  if (table.modules.empty()) return nullptr;
  if (name.empty()) return &table.modules.front();
  for (const ModuleRecord& module : table.modules) {
    if (platform::AsciiIEquals(module.name, name)) return &module;
  }
  return nullptr;
}

ModuleIndex::ModuleIndex(const ModuleRecord& module) : module_(&module) {
  // Each entry as its address above its position in table order: sorting the keys puts equal
  // addresses in table order, so the first of each run is the one the rule picks.
  std::vector<std::uint64_t> keys;
  std::vector<Place> inOrder;
  const std::uint64_t count = EntryCount(module);
  if (count > UINT32_MAX) throw platform::Error("module " + module.name + " has too many entries to index");
  keys.reserve(static_cast<std::size_t>(count));
  inOrder.reserve(static_cast<std::size_t>(count));
  for (std::size_t s = 0; s < module.sections.size(); ++s) {
    for (const LineEntry& entry : module.sections[s].entries) {
      keys.push_back(std::uint64_t{entry.address} << 32 | inOrder.size());
      inOrder.push_back({static_cast<std::uint32_t>(s), entry.line});
    }
  }
  // Linkers write most entries in address order already.
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  addresses_.reserve(keys.size());
  places_.reserve(keys.size());
  for (const std::uint64_t key : keys) {
    const auto address = static_cast<std::uint32_t>(key >> 32);
    if (!addresses_.empty() && addresses_.back() == address) continue;
    addresses_.push_back(address);
    places_.push_back(inOrder[static_cast<std::uint32_t>(key)]);
  }
  for (std::size_t i = 0; i < addresses_.size(); i += kBlock) blockFirsts_.push_back(addresses_[i]);
}

std::optional<Location> ModuleIndex::Resolve(std::uint32_t address) const {
  const auto block = std::upper_bound(blockFirsts_.begin(), blockFirsts_.end(), address);
  if (block == blockFirsts_.begin()) return std::nullopt;  // below the first entry
  const auto first = addresses_.begin() + static_cast<std::ptrdiff_t>((block - blockFirsts_.begin() - 1) * kBlock);
  const auto last = addresses_.end() - first > static_cast<std::ptrdiff_t>(kBlock) ? first + kBlock : addresses_.end();
  const auto at = static_cast<std::size_t>(std::upper_bound(first, last, address) - addresses_.begin()) - 1;
  const Place& place = places_[at];
  return Location{module_->name, module_->sections[place.section].fileName, place.line, addresses_[at]};
}

std::optional<Location> Resolve(const LineTable& table, std::uint32_t address, std::string_view module) {
  const ModuleRecord* chosen = FindModule(table, module);
  if (chosen == nullptr) return std::nullopt;
  return ModuleIndex(*chosen).Resolve(address);
}

}  // namespace linetable
