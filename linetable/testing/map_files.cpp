/*
 * Produces map text for tests: a fixed opening, a block of line numbers for each section, then the
 * end marker and an entry point line.
 */
#include "linetable/testing/map_files.h"

#include <cstdio>

namespace linetable::test {

std::string MapEntryText(std::int64_t line, std::uint32_t address, std::uint16_t segment) {
  char text[32];
  std::snprintf(text, sizeof text, "%6lld %04X:%08X", static_cast<long long>(line), segment, address);
  return text;
}

std::string MakeMap(const std::vector<MapSection>& sections, std::string_view endMarker) {
  std::string map =
      "\r\n Start         Length     Name                   Class\r\n"
      " 0001:00000000 000ABCDEH .text                   CODE\r\n\r\n"
      "  Address         Publics by Value\r\n\r\n 0001:00044F24       Unit1.Button1Click\r\n\r\n\r\n";
  for (const MapSection& section : sections) {
    map += "Line numbers for " + section.unit + "(" + section.file + ") segment .text\r\n\r\n";
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
      const MapEntry& e = section.entries[i];
      map += MapEntryText(e.line, e.address, e.segment);
      // Five entries break after the fourth and the fifth; four entries break once, as both
      // conditions meet on the same entry.
      if (i % 4 == 3 || i + 1 == section.entries.size()) map += "\r\n";
    }
    map += "\r\n";
  }
  map += std::string(endMarker) + "\r\n\r\nProgram entry point at 0001:00045000\r\n";
  return map;
}

}  // namespace linetable::test
