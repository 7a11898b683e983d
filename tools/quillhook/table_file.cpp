/*
 * Decodes an executable's line table straight from a read-only mapping of the file, or through
 * linetable::ReadLineTable when mmap fails and on Windows. Failures to open or size the file, and
 * a folder given as the path, become FileOpenError before anything is mapped.
 */
#include "tools/quillhook/table_file.h"

#include <span>

#include "platform/errors.h"
#include "platform/unique_fd.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quillhook {

#if defined(_WIN32)

std::optional<linetable::LineTable> LoadLineTable(const std::string& path) {
  return linetable::ReadLineTable(path);
}

#else

namespace {

// Owns one mmap result, MAP_FAILED included, which the destructor must not unmap. Copying is
// deleted since two owners would unmap the same range twice.
class Mapping {
 public:
  Mapping(void* data, std::size_t size) : data_(data), size_(size) {}
  ~Mapping() {
    if (data_ != MAP_FAILED) ::munmap(data_, size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  bool ok() const { return data_ != MAP_FAILED; }
  std::span<const unsigned char> bytes() const {
    return {static_cast<const unsigned char*>(data_), size_};
  }

 private:
  void* data_;
  std::size_t size_;
};

}  // namespace

std::optional<linetable::LineTable> LoadLineTable(const std::string& path) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw platform::FileOpenError(path, std::string("cannot open: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    throw platform::FileOpenError(path, std::string("cannot read its size: ") + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) throw platform::FileOpenError(path, "is a folder, not an executable");
  // mmap rejects a length of zero, so an empty file is decoded as an empty span.
  if (info.st_size == 0) return linetable::DecodeLineTable({});
  const auto size = static_cast<std::size_t>(info.st_size);
  const Mapping mapping(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0), size);
  // Files that cannot be mapped (pipes, devices) are read the ordinary way.
  if (!mapping.ok()) return linetable::ReadLineTable(path);
  // The pages are unmapped on return, so the table must not point into them.
  return linetable::DecodeLineTable(mapping.bytes());
}

#endif

}  // namespace quillhook
