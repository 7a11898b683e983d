// Feeds arbitrary bytes to the INI line reader and the integer conversion, and checks that
// every line and value it reports lies inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ini/ini_lines.h"

namespace {

bool Inside(std::string_view text, std::string_view part) {
  return part.empty() ||
         (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t previousEnd = 0;
  for (const platform::ini::Line& line : platform::ini::SplitLines(text)) {
    if (line.begin != previousEnd || line.contentEnd < line.begin || line.end < line.contentEnd ||
        line.end > size || !Inside(text, line.name) || !Inside(text, line.rawValue))
      std::abort();
    previousEnd = line.end;
    platform::ini::ParseInteger(platform::ini::Unquote(line.rawValue));
  }
  if (previousEnd != size) std::abort();
    return 0;
}
