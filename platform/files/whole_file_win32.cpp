// Memory for whole files on Windows: from the heap, whatever the size.
#include <new>

#include "platform/files/whole_file.h"

namespace platform {

char* AllocateFileBytes(std::size_t size) {
  // Not value-initialised: every byte is read over at once.
  return new (std::nothrow) char[size == 0 ? 1 : size];
}

void ReleaseFileBytes(char* bytes, std::size_t) noexcept { delete[] bytes; }

}  // namespace platform
