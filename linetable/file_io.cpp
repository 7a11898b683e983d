#include "linetable/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/errors.h"

#if defined(_WIN32)
#include <io.h>
#else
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

bool CutBack(std::FILE* file, std::uint64_t size) {
#if defined(_WIN32)
  return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
#else
  return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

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

void AppendToFile(const std::string& path, std::span<const unsigned char> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) throw platform::FileOpenError(path, "cannot open for writing: " + ErrnoText(errno));
  // Unbuffered, so the whole table goes to the file in one write and a failure shows there
  // rather than at close.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::optional<std::uint64_t> before;
  if (SeekTo(file, 0, SEEK_END)) before = Position(file);
  if (!before) {
    const int error = errno;
    std::fclose(file);
    throw platform::FileOpenError(path, "cannot find the end of the file: " + ErrnoText(error));
  }
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                       std::fflush(file) == 0;
  if (written) {
    if (std::fclose(file) == 0) return;
    const int error = errno;
    // The handle is gone; cut back through the path.
    std::error_code ec;
    std::filesystem::resize_file(path, *before, ec);
    throw platform::WriteError(path, "closing after the append failed: " + ErrnoText(error));
  }
  const int error = errno != 0 ? errno : EIO;
  const bool cut = CutBack(file, *before);
  std::fclose(file);
  std::string reason = "appending " + std::to_string(bytes.size()) + " bytes failed: " + ErrnoText(error);
  if (!cut) reason += " (and the file could not be cut back to its former size)";
  throw platform::WriteError(path, reason);
}

}  // namespace linetable
