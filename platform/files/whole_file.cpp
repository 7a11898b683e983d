// Whole-file reads on every system; the memory for a large file is asked for in
// whole_file_posix.cpp and whole_file_win32.cpp.
#include "platform/files/whole_file.h"

#include <limits>

#include "platform/files/file_faults.h"
#include "platform/files/input_file.h"

namespace platform {

WholeFile ReadWholeFile(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  // Where size_t has 32 bits, the cast below would turn 5 GiB into 1 GiB without this check.
  if (file.size() > std::numeric_limits<std::size_t>::max())
    throw FileReadError(path, "its " + std::to_string(file.size()) + " bytes do not fit in memory");
  WholeFile whole;
  whole.size = static_cast<std::size_t>(file.size());
  char* bytes = TestFileFaults().noMemoryFor == path ? nullptr : AllocateFileBytes(whole.size);
  if (bytes == nullptr)
    throw FileReadError(path, "not enough memory to read its " + std::to_string(whole.size) + " bytes");
  // The deleter carries the size because ReleaseFileBytes may choose how to free by it. Owned from
  // here on, the block is freed if ReadAt throws.
  whole.bytes = std::unique_ptr<char, FileBytesRelease>(bytes, FileBytesRelease{whole.size});
  file.ReadAt(0, whole.bytes.get(), whole.size);
  return whole;
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  std::optional<InputFile> file = InputFile::OpenIfExists(path);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file->size()), '\0');
  // A file that shrank since it was opened throws here, and bytes appended since are left out. An
  // empty file gives an empty string, not nullopt.
  file->ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace platform
