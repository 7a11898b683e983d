// The publics of a detailed map, in the order of their addresses: the section the linker heads
//   "  Address         Publics by Value"
// followed by one empty line and then a line per public symbol,
//   " 0001:00044F24       TForm1.Button1Click"
// (a blank, segment, ":", offset in 8 hexadecimal digits, blanks, the name to the end of the
// line). The list ends at the first line of any other form (the empty lines before the
// line-number part, in the linker's maps). Lines end in CR LF or, in maps whose line ends were
// converted, in LF alone. The "Publics by Name" section before it holds the same symbols in
// another order and is not read.
//
// The reader is for outside input (any map file): it reads within the text it is given and
// takes only lines of exactly that form; the rest of the map is not looked at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linetable {

struct PublicSymbol {
  std::uint16_t segment = 0;  // 1 for the code segment, whose offsets count from the code section's start
  std::uint32_t offset = 0;
  std::string name;           // never empty; holds no CR or LF
};

// The heading of the section the reader looks for.
inline constexpr std::string_view kPublicsByValue = "Publics by Value";

// The publics of the map text `mapText`, in map order; nullopt when the map has no "Publics by
// Value" heading (a map that is not detailed, or one written without publics).
std::optional<std::vector<PublicSymbol>> ReadPublicsByValue(std::string_view mapText);

}  // namespace linetable
