/*
 * Finds the source line for an address in a decoded table. Resolve picks one module, by name
 * ignoring ASCII case or the first one when no name is given, then searches its sections for the
 * entry with the greatest address not above the one asked for.
 */
#include <algorithm>

#include "linetable/line_table.h"

namespace linetable {

namespace {
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
}  // namespace

std::optional<Location> Resolve(const LineTable& table, std::uint32_t address, std::string_view module) {
  const ModuleRecord* chosen = nullptr;
  if (module.empty()) {
    if (!table.modules.empty()) chosen = &table.modules.front();
  } else {
    const auto it = std::ranges::find_if(table.modules, [&](const ModuleRecord& m) { return SameName(m.name, module); });
    if (it != table.modules.end()) chosen = &*it;
  }
  if (chosen == nullptr) return std::nullopt;

  const SectionRecord* bestSection = nullptr;
  const LineEntry* best = nullptr;
  // There is no early exit: addresses can fall from one section to the next, so each entry has to
  // be compared.
  for (const SectionRecord& section : chosen->sections) {
    for (const LineEntry& entry : section.entries) {
      // Strictly greater: among equal addresses the first in table order wins.
      if (entry.address <= address && (best == nullptr || entry.address > best->address)) {
        bestSection = &section;
        best = &entry;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return Location{chosen->name, bestSection->fileName, best->line, best->address};
}

}  // namespace linetable
