// Helpers shared by the line-table tests: a writer of small map files in the linker's layout,
// and the platform's file helpers under the names these tests use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/files.h"

namespace linetable::test {

using Bytes = std::vector<unsigned char>;
using platform::test::ReadBytes;
using platform::test::ReadByteVector;
using platform::test::TempFolder;
using platform::test::WriteBytes;

struct MapEntry {
  std::int64_t line;
  std::uint32_t address;
  std::uint16_t segment = 1;
};
struct MapSection {
  std::string unit;
  std::string file;  // as it stands between the parentheses
  std::vector<MapEntry> entries;
};

// A map in the linker's layout: some text before, the sections (four entries to a line, CR LF),
// then `endMarker` and some text after.
std::string MakeMap(const std::vector<MapSection>& sections, std::string_view endMarker = "Bound resource files");

// One entry as the map prints it: line right-aligned in six characters, segment, offset.
std::string MapEntryText(std::int64_t line, std::uint32_t address, std::uint16_t segment = 1);

}  // namespace linetable::test
