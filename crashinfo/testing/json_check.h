// A strict reader of the JSON our commands print, for tests and fuzz targets: is a text exactly
// one well-formed JSON object (RFC 8259: no trailing commas, no raw control characters in
// strings, only the defined escapes, valid UTF-8), and what are its members?
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace crashinfo::test {

// The members of the one JSON object that `text` holds (blanks around it, one final line break
// included), by name: a string member's value decoded (escapes resolved), any other value as its
// JSON text. nullopt when `text` is anything else, or a name occurs twice.
std::optional<std::map<std::string, std::string>> ParseJsonObject(std::string_view text);

}  // namespace crashinfo::test
