// Memory for whole files: large blocks straight from mmap(2), in huge pages where the kernel
// has them; small ones from the heap.
#include <sys/mman.h>

#include <new>

#include "platform/files/whole_file.h"

namespace platform {
namespace {

// Blocks from this size on come from the system directly, in huge pages where it has them.
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

}  // namespace

char* AllocateFileBytes(std::size_t size) {
  if (size >= kLargeBlock) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE);  // a hint only: without it the block is still good
#endif
    return static_cast<char*>(block);
  }
  // Not value-initialised: every byte is read over at once.
  return new (std::nothrow) char[size == 0 ? 1 : size];
}

void ReleaseFileBytes(char* bytes, std::size_t size) noexcept {
  if (bytes == nullptr) return;
  if (size >= kLargeBlock) {
    ::munmap(bytes, size);
    return;
  }
  delete[] bytes;
}

}  // namespace platform
