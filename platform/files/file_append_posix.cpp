// AppendToFile through a file descriptor: ftruncate(2) to extend the file over the zero runs,
// pwrite(2) for the rest, ftruncate(2) again to cut it back on failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/files/file_append.h"
#include "platform/files/file_append_parts.h"
#include "platform/files/file_faults.h"
#include "platform/files/regular_file_posix.h"
#include "platform/files/unique_fd.h"

namespace platform {

void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  if (!TestFileFaults().refuseWriteTo.empty() && path == TestFileFaults().refuseWriteTo)
    throw FileOpenError(path, "cannot open for writing: " + ErrnoText(EACCES));
  struct stat info {};
  UniqueFd file(OpenRegular(path, O_WRONLY, "cannot open for writing", info));
  if (file.get() < 0) throw FileOpenError(path, "cannot open for writing: no such file");
  if (!WritableByMode(info)) throw FileOpenError(path, "cannot open for writing: the file is read-only");
  const auto before = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t total = TotalSize(chunks);
  const auto fail = [&](int error) {
    const bool cut = ::ftruncate(file.get(), static_cast<off_t>(before)) == 0;
    throw WriteError(path, AppendFailure(total, ErrnoText(error), cut));
  };
  if (total > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - before) fail(EFBIG);
  // Extending the file gives zeros over the fillers; only the records are written. A file-size
  // limit or a full disk fails here or in the writes below, never half way unnoticed.
  if (::ftruncate(file.get(), static_cast<off_t>(before + total)) != 0) fail(errno);
  std::uint64_t at = before;
  for (const FileChunk& chunk : chunks) {
    for (std::uint64_t done = 0; chunk.data != nullptr && done < chunk.size;) {
      const ssize_t written = ::pwrite(file.get(), chunk.data + done,
                                       static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size - done, 1u << 30)),
                                       static_cast<off_t>(at + done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) fail(written == 0 ? EIO : errno);
      done += static_cast<std::uint64_t>(written);
    }
    at += chunk.size;
  }
  if (!file.Close()) {
    const int closeError = errno;
    const bool cut = ::truncate(path.c_str(), static_cast<off_t>(before)) == 0;
    throw WriteError(path, "closing after the append failed: " + ErrnoText(closeError) + (cut ? "" : kNotCutBack));
  }
}

}  // namespace platform
