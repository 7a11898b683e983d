// MappedFile through mmap(2).
#include <sys/mman.h>

#include <cerrno>
#include "platform/files/input_file.h"
#include "platform/files/mapped_file.h"

namespace platform {

// The mapping outlives the descriptor, so Map may let its InputFile close on return. mmap refuses
// a length of zero, which is why Map handles empty files itself.
MappedFile MappedFile::MapOpened(const InputFile& file) {
  const std::string& path = file.path();
  const auto size = static_cast<std::size_t>(file.size());
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, static_cast<int>(file.handle_), 0);
  if (data == MAP_FAILED) throw FileReadError(path, "cannot be mapped into memory: " + ErrnoText(errno));
  return MappedFile(static_cast<const unsigned char*>(data), size, 0);
}

MappedFile::~MappedFile() {
  // Null means an empty file or a moved-from object.
  if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace platform
