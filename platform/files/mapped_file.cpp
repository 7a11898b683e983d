// What a mapped file does the same way on every system; mapping and unmapping are in
// mapped_file_posix.cpp and mapped_file_win32.cpp.
#include "platform/files/mapped_file.h"

#include <limits>
#include <utility>

#include "platform/files/input_file.h"

namespace platform {

MappedFile MappedFile::Map(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  if (file.size() == 0) return MappedFile(nullptr, 0, 0);
  if (file.size() > std::numeric_limits<std::size_t>::max())
    throw FileReadError(path, "too large to map into memory");
  return MapOpened(file);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    MappedFile old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, 0);
  }
  return *this;
}

}  // namespace platform
