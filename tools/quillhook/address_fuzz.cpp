// Arbitrary text to symbolize's readers of outside input: the address forms (ParseAddress) and
// the scan of a log line for them (FindAddresses). Every match lies inside the line, matches
// come in order without overlapping, and each one's text parses back to the offset it reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/quillhook/address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  (void)quillhook::ParseAddress(line);
  std::size_t after = 0;
  for (const quillhook::AddressMatch& match : quillhook::FindAddresses(line)) {
    if (match.pos < after || match.length == 0 || match.length > size - match.pos) std::abort();
    const std::optional<std::uint32_t> parsed = quillhook::ParseAddress(line.substr(match.pos, match.length));
    if (!parsed || *parsed != match.offset) std::abort();
    after = match.pos + match.length;
  }
  return 0;
}
