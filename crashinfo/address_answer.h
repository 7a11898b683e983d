// What lookup and symbolize say of one address: the module, source file and line, or why there
// is none; as a line for people (lookup) and as a JSON object for tools (lookup --json and
// symbolize --json).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "crashinfo/address.h"
#include "crashinfo/address_resolver.h"
#include "crashinfo/module_places.h"

namespace crashinfo {

struct AddressAnswer {
  std::string_view written;    // the address as its input has it
  WrittenAddress address;      // as read, before a return address is moved back into its call
  bool returnAddress = false;  // looked up one byte before it
  Placement placement;
  std::optional<LinePlace> place;  // when placed and the table has a line for it
};

// "WRITTEN: MODULE FILE:LINE", or "WRITTEN: " and why there is no line (names escaped).
std::string AnswerLine(const AddressAnswer& answer, const ModulePlaces& places);

// One JSON object on one line: {"address", "kind", "returnAddress", "module", "tableAddress",
// "rva", "va", "file", "line"} as far as known, or "why" and "message" in place of the line.
// `first` members are written before the others (symbolize gives the input's line number).
std::string AnswerJson(const AddressAnswer& answer, const ModulePlaces& places, std::string_view first = {});

}  // namespace crashinfo
