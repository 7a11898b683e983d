/*
 * Searches bytes by length, so a zero byte doesn't end it.
 */
#include "linetable/find_text.h"

#include <string.h>

namespace linetable {

const char* FindText(const char* from, const char* to, std::string_view pattern) {
  // Reversed bounds would become a huge length in the cast below.
  if (from >= to) return nullptr;
  return static_cast<const char*>(memmem(from, static_cast<std::size_t>(to - from), pattern.data(), pattern.size()));
}

}  // namespace linetable
