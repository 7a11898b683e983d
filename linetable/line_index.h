// Looking up code addresses in a line table. A module's entries are put in address order once,
// so each lookup is a binary search instead of a pass over every entry.
//
// The rule, as the runtime applies it: among the entries of one module, the one with the
// greatest address not above the address asked for; among entries of equal address the first
// in table order; an address below the module's first entry has no line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"

namespace linetable {

// The module named `name` (without regard to ASCII letter case), the first module (the
// executable's) when `name` is empty, or nullptr when there is no such module.
const ModuleRecord* FindModule(const LineTable& table, std::string_view name);

// The entries of one module in address order; the module must outlive the index.
class ModuleIndex {
 public:
  explicit ModuleIndex(const ModuleRecord& module);

  const ModuleRecord& module() const { return *module_; }
  // Where `address` lies, by the rule above; nullopt when it is below every entry.
  std::optional<Location> Resolve(std::uint32_t address) const;

 private:
  struct Place {
    std::uint32_t section;
    std::uint16_t line;
  };
  static constexpr std::size_t kBlock = 64;
  const ModuleRecord* module_;
  std::vector<std::uint32_t> addresses_;  // ascending, each once
  std::vector<Place> places_;             // of the first entry of each address, in table order
  // Every kBlock-th address: small enough to stay in the cache, so a lookup reads one block
  // of addresses_ instead of jumping across all of it.
  std::vector<std::uint32_t> blockFirsts_;
};

// One lookup without keeping an index: in the module `module` (or the first when empty).
// Builds the module's index each time; for many addresses keep a ModuleIndex instead.
std::optional<Location> Resolve(const LineTable& table, std::uint32_t address, std::string_view module = {});

}  // namespace linetable
