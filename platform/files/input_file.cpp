// What opening and reading a file does the same way on every system; the system calls are in
// input_file_posix.cpp and input_file_win32.cpp.
#include "platform/files/input_file.h"

#include <utility>

namespace platform {

InputFile::InputFile(std::string path, std::intptr_t handle, std::uint64_t size)
    : path_(std::move(path)), handle_(handle), size_(size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    InputFile old(std::move(*this));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile InputFile::Open(const std::string& path) {
  std::optional<InputFile> file = OpenIfExists(path);
  if (!file) throw FileOpenError(path, "no such file");
  return std::move(*file);
}

}  // namespace platform
