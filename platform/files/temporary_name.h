// Names for the temporary file of an atomic replacement (atomic_replace_posix.cpp,
// atomic_replace_win32.cpp). Private to the library.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// A name for the temporary file beside `target` that no other writer (another thread, or
// another process, which has another id) picks at the same time.
inline std::string TemporaryName(const std::string& target, unsigned long processId) {
  static std::atomic<unsigned> counter{0};
  return target + ".~" + std::to_string(processId) + "-" + std::to_string(counter++);
}

}  // namespace platform
