// A count and the noun it counts, as people read them in a report: "1 entry", "2 entries",
// "0 modules". One helper, so that no report says "1 entries" or falls back on "module(s)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// `n` and `one` when n is 1, else `n` and `many`.
inline std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  std::string text = std::to_string(n);
  text += ' ';
  text += n == 1 ? one : many;
  return text;
}

}  // namespace platform
