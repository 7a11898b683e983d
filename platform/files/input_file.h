// An existing file opened for reading, the primitive under every read of a file the system
// does not own. Only regular files are read: a named pipe, a device or a folder is refused when
// it is opened (without blocking on a pipe), so no read waits forever or runs without bound.
// Files are opened without locking other readers or writers out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

// A regular file open for reading; closes itself.
class QH_PLATFORM_API InputFile {
 public:
  // Opens the regular file at `path`. FileOpenError with the path and what is wrong (missing,
  // no permission, a folder, a named pipe or device, a loop of symbolic links).
  static InputFile Open(const std::string& path);
  // As Open, but nullopt when there is no file at `path` (it, or a folder on the way, is
  // missing).
  static std::optional<InputFile> OpenIfExists(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  const std::string& path() const { return path_; }
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Reads exactly `n` bytes at `offset`; FileReadError on a short or failed read.
  void ReadAt(std::uint64_t offset, void* out, std::size_t n) const;
  // Waits until no other process holds the lock of this file, then holds it until this object
  // is closed, and takes the file's size anew. Advisory between our own programs: it keeps no
  // reader or writer out.
  void LockExclusively();

 private:
  friend class MappedFile;
  InputFile(std::string path, std::intptr_t handle, std::uint64_t size);
  std::string path_;
  std::intptr_t handle_;  // a descriptor, or a HANDLE on Windows
  std::uint64_t size_;
};

}  // namespace platform
