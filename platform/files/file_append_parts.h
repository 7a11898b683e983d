// What the two system parts of AppendToFile (file_append_posix.cpp, file_append_win32.cpp)
// share: the size of an append and the reasons its failures give. Private to the library.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/files/file_append.h"

namespace platform {

// Said after the reason of a failed append when the file keeps what was appended of it.
inline constexpr const char* kNotCutBack = " (and the file could not be cut back to its former size)";

inline std::uint64_t TotalSize(std::span<const FileChunk> chunks) {
  std::uint64_t total = 0;
  for (const FileChunk& chunk : chunks) total += chunk.size;
  return total;
}

// The reason of a WriteError for an append of `bytes` bytes that failed for `reason`.
inline std::string AppendFailure(std::uint64_t bytes, const std::string& reason, bool cutBack) {
  std::string text = "appending " + std::to_string(bytes) + " bytes failed: " + reason;
  if (!cutBack) text += kNotCutBack;
  return text;
}

}  // namespace platform
