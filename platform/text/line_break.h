// Which line break a text uses, so that lines added to a file match the ones it has.
#pragma once

#include <string_view>

namespace platform {

// The text's first line break: CR LF, LF alone or CR alone; CR LF (the host platform's own)
// for a text without any.
inline std::string_view LineBreakOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? std::string_view("\r\n")
                                                       : std::string_view("\r");
}

}  // namespace platform
