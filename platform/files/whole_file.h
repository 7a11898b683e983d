// Reading a whole file into memory: into a block sized for it (a map file, read with one read
// of its size) or into a string (the small text files the system keeps: INI and option files).
// Only regular files, and never more than the size they had when opened: a named pipe or a
// device is refused instead of read without end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

// Memory for `size` bytes of a whole file, and its release. Large blocks are asked for in huge
// pages where the system has them: faulting in a large map page by page costs more than
// reading it.
QH_PLATFORM_API char* AllocateFileBytes(std::size_t size);
QH_PLATFORM_API void ReleaseFileBytes(char* bytes, std::size_t size) noexcept;

struct FileBytesRelease {
  std::size_t size = 0;
  void operator()(char* bytes) const noexcept { ReleaseFileBytes(bytes, size); }
};

// A whole file in memory.
struct WholeFile {
  std::unique_ptr<char, FileBytesRelease> bytes;
  std::size_t size = 0;
  std::string_view text() const { return {bytes.get(), size}; }
};

// Reads the regular file at `path` into memory with one read of its size. FileOpenError when
// it cannot be opened, FileReadError when it cannot be read (no memory for it included).
QH_PLATFORM_API WholeFile ReadWholeFile(const std::string& path);

// The file's bytes; nullopt when there is no file at `path` (it, or a folder on the way, is
// missing). FileOpenError (with the path and the reason) when it exists but cannot be read or
// is not a regular file (a folder, a named pipe, a device); FileReadError when reading fails.
QH_PLATFORM_API std::optional<std::string> ReadFileIfExists(const std::string& path);

}  // namespace platform
