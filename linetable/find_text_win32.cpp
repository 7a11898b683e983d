#include "linetable/find_text.h"

#include <algorithm>
#include <functional>

namespace linetable {

const char* FindText(const char* from, const char* to, std::string_view pattern) {
  if (from >= to) return nullptr;
  // The Windows C library has no memmem.
  const char* hit = std::search(from, to, std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
  return hit == to ? nullptr : hit;
}

}  // namespace linetable
