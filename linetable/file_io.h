// The few file operations the builder and the reader need: read a whole map, read bytes at an
// offset, append to an existing file in one write. Files are opened without locking others out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace linetable {

// A file open for reading; closes itself.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path` (a regular file, not a folder). On failure returns false and `reason` says why.
  bool Open(const std::string& path, std::string& reason);
  // The file's size, found by seeking to its end; nullopt when the seek fails.
  std::optional<std::uint64_t> Size();
  // Reads exactly `n` bytes at `offset`; false on a short or failed read.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n);

 private:
  std::FILE* file_ = nullptr;
};

// A whole file in memory, or why it is not.
struct WholeFile {
  enum class Status { Read, CannotOpen, CannotRead };
  Status status = Status::CannotOpen;
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

// Reads the file at `path` with one read into a buffer of its size.
WholeFile ReadWholeFile(const std::string& path);

// A stretch of bytes to write: `size` bytes at `data`, or `size` zero bytes when data is null.
struct FileChunk {
  const unsigned char* data = nullptr;
  std::uint64_t size = 0;
};

// Appends the chunks, in order, to the end of the existing file at `path` in one write (one
// gathering write where the system has it). Throws platform::FileOpenError when the file
// cannot be opened for writing and platform::WriteError when the write fails; the file is then
// cut back to its size before the append.
void AppendToFile(const std::string& path, std::span<const FileChunk> chunks);

// The text of an errno value.
std::string ErrnoText(int error);

}  // namespace linetable
