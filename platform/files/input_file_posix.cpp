// InputFile through file descriptors: open(2) without blocking, pread(2), flock(2) (shared
// with ReplaceLock).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/file_faults.h"
#include "platform/files/input_file.h"
#include "platform/files/regular_file_posix.h"
#include "platform/files/unique_fd.h"

namespace platform {
namespace {

// What a file of type `mode` is, for the message that refuses it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// On success the caller owns the returned descriptor and must close it. The messages are built
// from `doing`, so each caller's errors name its own action.
int OpenRegular(const std::string& path, int flags, const char* doing, struct stat& info) {
  // O_NONBLOCK lets a named pipe with no writer open at once, so the type check below can refuse
  // it. O_NOCTTY keeps a terminal at `path` from becoming the controlling one.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // ENOTDIR counts as missing too: in "a.txt/b", where a.txt is a plain file, nothing can exist
    // at the path.
    if (error == ENOENT || error == ENOTDIR) return -1;
    if (error == ELOOP) throw FileOpenError(path, std::string(doing) + ": a loop of symbolic links");
    // Only an open for writing fails this way; a folder opened read-only succeeds here and is
    // refused by the S_ISREG check.
    if (error == EISDIR) throw FileOpenError(path, std::string(doing) + ": is a folder");
    throw FileOpenError(path, std::string(doing) + ": " + ErrnoText(error));
  }
  UniqueFd owner(fd);
  // Asking the descriptor, not the path, checks the very file that was opened, even if another has
  // since taken its name.
  if (::fstat(fd, &info) != 0) throw FileOpenError(path, std::string(doing) + ": " + ErrnoText(errno));
  if (!S_ISREG(info.st_mode))
    throw FileOpenError(path, std::string(doing) + ": " + KindOf(info.st_mode) + ", not a regular file");
  // Regular files never block; the flag goes so that nothing else sees it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return owner.Release();
}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::optional<InputFile> InputFile::OpenIfExists(const std::string& path) {
  if (!TestFileFaults().refuseOpenOf.empty() && path == TestFileFaults().refuseOpenOf)
    throw FileOpenError(path, "cannot be opened: " + ErrnoText(EACCES));
  struct stat info {};
  const int fd = OpenRegular(path, O_RDONLY, "cannot be opened", info);
  if (fd < 0) return std::nullopt;
  return InputFile(path, fd, static_cast<std::uint64_t>(info.st_size));
}

void InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  auto* to = static_cast<char*>(out);
  const bool fails = !TestFileFaults().failReadOf.empty() && path_ == TestFileFaults().failReadOf;
  // A read may return less than asked, so the loop goes on from where it stopped. 2.5 GiB takes at
  // least three reads: 1, 1 and 0.5 GiB.
  while (n > 0) {
    // The simulated failure sets errno and yields -1, so it takes the same route as a real one.
    const ssize_t got = fails ? (errno = EIO, -1)
                              : ::pread(static_cast<int>(handle_), to, std::min<std::size_t>(n, 1u << 30),
                                        static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileReadError(path_, "cannot read at offset " + std::to_string(offset) + ": " + ErrnoText(errno));
    // `offset` and `n` move by equal amounts, so their sum stays the requested end: 100 bytes at 0
    // with 60 read gives 60 + 40.
    if (got == 0) throw FileReadError(path_, "ends before offset " + std::to_string(offset + n));
    to += got, offset += static_cast<std::uint64_t>(got), n -= static_cast<std::size_t>(got);
  }
}

void InputFile::LockExclusively() {
  WaitForExclusiveLock(static_cast<int>(handle_), path_);
  // Whoever held the lock may have appended meanwhile.
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) throw FileOpenError(path_, "cannot be read: " + ErrnoText(errno));
  size_ = static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
