// The file primitives every part of the system uses for files it does not own: opening an
// existing file for reading, reading it whole, mapping it into memory, appending to it with a
// cut-back on failure, and an exclusive lock between processes. Only regular files are read
// or written: a named pipe, a device or a folder is refused when it is opened (without
// blocking on a pipe), so no read waits forever or runs without bound. Files are opened
// without locking other readers or writers out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

// Reading from a file that was opened failed (an I/O error, a file that shrank, no memory
// for its bytes). path() names it.
class QH_PLATFORM_API FileReadError : public Error {
 public:
  FileReadError(std::string path, const std::string& reason)
      : Error(path + ": " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The text of an errno value.
QH_PLATFORM_API std::string ErrnoText(int error);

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

// Reads a regular file front to back through one block of memory used again and again, for a
// scanner that needs only a window of the file at a time: the bytes it has not finished with
// stay at the front of the block and the rest of the block is filled after them, so the file
// never has to be in memory whole. A piece longer than the block makes the block grow.
class QH_PLATFORM_API BlockReader {
 public:
  // Nothing is read yet: the first Refill(begin()) reads the first block. FileReadError when
  // there is no memory for the block.
  BlockReader(const InputFile& file, std::size_t blockSize);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The bytes in the block, from the first one still kept to the last one read.
  const char* begin() const { return begin_; }
  const char* end() const { return end_; }
  // True once the file's last byte has been read (as far as the size it had when opened).
  bool AtEnd() const { return offset_ == file_.size(); }
  // Keeps the bytes from `keep` (in [begin(), end()]) to end(), moves them to the front and
  // reads the next bytes of the file after them. FileReadError when the read fails or the file
  // has become shorter.
  void Refill(const char* keep);

 private:
  const InputFile& file_;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t offset_ = 0;  // of the file, up to which it has been read
};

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
  const unsigned char* data_;
  std::size_t size_;
  std::intptr_t mapping_;  // the mapping object's HANDLE on Windows; unused elsewhere
};

// A stretch of bytes to append: `size` bytes at `data`, or `size` zero bytes when data is null.
struct FileChunk {
  const unsigned char* data = nullptr;
  std::uint64_t size = 0;
};

// Appends the chunks, in order, to the end of the existing regular file at `path`. Zero runs
// are not written: the file is extended over them, which reads back as zeros. FileOpenError
// when the file cannot be opened for writing, WriteError when the append fails (a full disk,
// a file-size limit); the file is then cut back to its size before the append.
QH_PLATFORM_API void AppendToFile(const std::string& path, std::span<const FileChunk> chunks);

// Test hook: when set, the operations below fail for the path named as if the system had
// refused them. Empty to switch it off.
struct FileFaults {
  std::string refuseOpenOf;    // Open/OpenIfExists of this path is refused ("permission denied")
  std::string refuseWriteTo;   // AppendToFile to this path cannot open it for writing
  std::string noMemoryFor;     // ReadWholeFile and BlockReader of this path get no memory
};
QH_PLATFORM_API FileFaults& TestFileFaults();

}  // namespace platform
