// Map text through the reader of the publics ("Publics by Value"), which `quillhook export`
// names functions from. Whatever the map, the reader must stay inside the bytes, every public it
// returns must have a name without line breaks, and the publics written back in the linker's
// layout must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "linetable/map_publics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The map in a buffer of exactly its size, so that a read past it is seen.
  auto map = std::make_unique<char[]>(size);
  std::copy(data, data + size, map.get());
  const auto publics = linetable::ReadPublicsByValue({map.get(), size});
  if (!publics) return 0;
  std::string again = "  Address         Publics by Value\r\n\r\n";
  for (const linetable::PublicSymbol& symbol : *publics) {
    if (symbol.name.empty() || symbol.name.find_first_of("\r\n") != std::string::npos) std::abort();
    if (symbol.name.front() == ' ' || symbol.name.back() == ' ') std::abort();
    char address[32];
    std::snprintf(address, sizeof address, " %04X:%08X       ", static_cast<unsigned>(symbol.segment),
                  static_cast<unsigned>(symbol.offset));
    again += address + symbol.name + "\r\n";
  }
  again += "\r\n";
  const auto reread = linetable::ReadPublicsByValue(again);
  if (!reread || reread->size() != publics->size()) std::abort();
  for (std::size_t i = 0; i < publics->size(); ++i) {
    const linetable::PublicSymbol& a = (*publics)[i];
    const linetable::PublicSymbol& b = (*reread)[i];
    if (a.segment != b.segment || a.offset != b.offset || a.name != b.name) std::abort();
  }
  return 0;
}
