// Appending to an existing file with a cut-back on failure: the one write the system makes to
// an executable it does not own (the line table at its end).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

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

}  // namespace platform
