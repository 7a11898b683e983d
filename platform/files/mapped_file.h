// A whole file mapped into memory for reading, for readers that touch only parts of a large
// file (the line table at the end of an executable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

class InputFile;

// A regular file mapped into memory for reading; pages that are never touched are never read.
class QH_PLATFORM_API MappedFile {
 public:
  // FileOpenError when the file cannot be opened, FileReadError when it cannot be mapped.
  static MappedFile Map(const std::string& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const unsigned char> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const unsigned char* data, std::size_t size, std::intptr_t mapping)
      : data_(data), size_(size), mapping_(mapping) {}
  // Maps the whole of an open file that is neither empty nor too large for memory (the system
  // half, in mapped_file_posix.cpp and mapped_file_win32.cpp).
  static MappedFile MapOpened(const InputFile& file);
  const unsigned char* data_;
  std::size_t size_;
  std::intptr_t mapping_;  // the mapping object's HANDLE on Windows; unused elsewhere
};

}  // namespace platform
