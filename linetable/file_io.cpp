#include "linetable/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/unique_fd.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace linetable {

namespace {

bool SeekTo(std::FILE* file, std::uint64_t offset, int whence) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<long long>(offset), whence) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::optional<std::uint64_t> Position(std::FILE* file) {
#if defined(_WIN32)
  const long long position = _ftelli64(file);
#else
  const off_t position = ftello(file);
#endif
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

#if defined(_WIN32)
bool CutBack(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
}
#endif

}  // namespace

std::string ErrnoText(int error) { return std::strerror(error); }

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::Open(const std::string& path, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = "is a folder";
    return false;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    reason = ErrnoText(errno);
    return false;
  }
  return true;
}

std::optional<std::uint64_t> InputFile::Size() {
  if (!SeekTo(file_, 0, SEEK_END)) return std::nullopt;
  return Position(file_);
}

bool InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) {
  if (!SeekTo(file_, offset, SEEK_SET)) return false;
  return std::fread(out, 1, n, file_) == n;
}

WholeFile ReadWholeFile(const std::string& path) {
  WholeFile whole;
  InputFile file;
  std::string reason;
  if (!file.Open(path, reason)) return whole;
  whole.status = WholeFile::Status::CannotRead;
  const std::optional<std::uint64_t> size = file.Size();
  if (!size || *size > std::numeric_limits<std::size_t>::max()) return whole;
  // Not value-initialised: a map can be large, and every byte is read over at once.
  auto bytes = std::make_unique_for_overwrite<char[]>(*size == 0 ? 1 : *size);
  if (!file.ReadAt(0, bytes.get(), *size)) return whole;
  whole.status = WholeFile::Status::Read;
  whole.bytes = std::move(bytes);
  whole.size = *size;
  return whole;
}

namespace {

// Zero runs are written from one block of zeros, so the fillers never take memory of their own.
constexpr std::size_t kZeroBlock = std::size_t{1} << 20;

std::uint64_t TotalSize(std::span<const FileChunk> chunks) {
  std::uint64_t total = 0;
  for (const FileChunk& chunk : chunks) total += chunk.size;
  return total;
}

std::string AppendFailure(std::uint64_t bytes, int error, bool cutBack) {
  std::string reason = "appending " + std::to_string(bytes) + " bytes failed: " + ErrnoText(error);
  if (!cutBack) reason += " (and the file could not be cut back to its former size)";
  return reason;
}

#if defined(_WIN32)

// Writes the chunks with the C library; false with errno set on failure.
bool WriteChunks(std::FILE* file, std::span<const FileChunk> chunks, const unsigned char* zeros) {
  for (const FileChunk& chunk : chunks) {
    std::uint64_t left = chunk.size;
    const unsigned char* data = chunk.data;
    while (left > 0) {
      const std::size_t n = data != nullptr ? static_cast<std::size_t>(std::min<std::uint64_t>(left, SIZE_MAX))
                                            : static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeroBlock));
      if (std::fwrite(data != nullptr ? data : zeros, 1, n, file) != n) return false;
      if (data != nullptr) data += n;
      left -= n;
    }
  }
  return std::fflush(file) == 0;
}

}  // namespace

void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) throw platform::FileOpenError(path, "cannot open for writing: " + ErrnoText(errno));
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::optional<std::uint64_t> before;
  if (SeekTo(file, 0, SEEK_END)) before = Position(file);
  if (!before) {
    const int error = errno;
    std::fclose(file);
    throw platform::FileOpenError(path, "cannot find the end of the file: " + ErrnoText(error));
  }
  const std::vector<unsigned char> zeros(kZeroBlock, 0);
  errno = 0;
  if (WriteChunks(file, chunks, zeros.data())) {
    if (std::fclose(file) == 0) return;
    const int error = errno;
    std::error_code ec;
    std::filesystem::resize_file(path, *before, ec);
    throw platform::WriteError(path, AppendFailure(TotalSize(chunks), error, !ec));
  }
  const int error = errno != 0 ? errno : EIO;
  const bool cut = CutBack(file, *before);
  std::fclose(file);
  throw platform::WriteError(path, AppendFailure(TotalSize(chunks), error, cut));
}

#else


// Writes all of `vectors` with as few gathering writes as the system allows; 0 or an errno.
int WriteAll(int fd, std::vector<iovec>& vectors) {
  std::size_t first = 0;
  while (first < vectors.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
    const ssize_t written = ::writev(fd, vectors.data() + first, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    // Step over what went out; a short write leaves the rest of one vector for the next round.
    auto left = static_cast<std::size_t>(written);
    while (left > 0 && left >= vectors[first].iov_len) left -= vectors[first++].iov_len;
    if (left > 0) {
      vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
      vectors[first].iov_len -= left;
    }
  }
  return 0;
}

}  // namespace

void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (file.get() < 0) throw platform::FileOpenError(path, "cannot open for writing: " + ErrnoText(errno));
  const off_t before = ::lseek(file.get(), 0, SEEK_END);
  if (before < 0) throw platform::FileOpenError(path, "cannot find the end of the file: " + ErrnoText(errno));

  std::vector<unsigned char> zeros;
  std::vector<iovec> vectors;
  for (const FileChunk& chunk : chunks) {
    if (chunk.data != nullptr) {
      if (chunk.size > 0) vectors.push_back({const_cast<unsigned char*>(chunk.data), static_cast<std::size_t>(chunk.size)});
      continue;
    }
    if (zeros.empty() && chunk.size > 0) zeros.assign(static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, kZeroBlock)), 0);
    for (std::uint64_t left = chunk.size; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
      vectors.push_back({zeros.data(), n});
      left -= n;
    }
  }

  const int error = WriteAll(file.get(), vectors);
  if (error != 0) {
    const bool cut = ::ftruncate(file.get(), before) == 0;
    throw platform::WriteError(path, AppendFailure(TotalSize(chunks), error, cut));
  }
  if (!file.Close()) {
    const int closeError = errno;
    const bool cut = ::truncate(path.c_str(), before) == 0;
    throw platform::WriteError(path, "closing after the append failed: " + ErrnoText(closeError) +
                                         (cut ? "" : " (and the file could not be cut back to its former size)"));
  }
}

#endif

}  // namespace linetable
