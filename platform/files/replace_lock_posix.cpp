// ReplaceLock through flock(2) on the file itself. An atomic replace puts a new file (a new
// inode) at the path, so a lock taken on the old one after it was replaced guards nothing: the
// lock is taken again until the locked file is still the one at the path. While there is no
// file yet, the folder that will hold it is locked instead, and the file looked for again.
// Nothing is created: the lock lives on the file (or folder) that is there.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/regular_file_posix.h"
#include "platform/files/replace_lock.h"
#include "platform/files/unique_fd.h"

namespace platform {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// WaitForExclusiveLock, telling `onWait` (once for the whole ReplaceLock) before it waits.
void LockTellingWait(int fd, const std::string& path, const std::function<void()>& onWait, bool& told) {
  if (!told && onWait) {
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) return;
    if (errno != EWOULDBLOCK) throw FileOpenError(path, "cannot be locked: " + ErrnoText(errno));
    told = true;
    onWait();
  }
  WaitForExclusiveLock(fd, path);
}

}  // namespace

void WaitForExclusiveLock(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) throw FileOpenError(path, "cannot be locked: " + ErrnoText(errno));
  }
}

ReplaceLock::ReplaceLock(const std::string& path, const std::function<void()>& onWait) : handle_(-1) {
  bool told = false;
  for (;;) {
    struct stat info {};
    UniqueFd file(OpenRegular(path, O_RDONLY, "cannot be locked", info));
    if (file.get() < 0) {
      // No file yet: whoever creates it holds the folder meanwhile.
      const std::string folder = ParentFolder(path);
      UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.get() < 0) throw FileOpenError(path, "cannot be locked: " + ErrnoText(errno));
      LockTellingWait(dir.get(), folder, onWait, told);
      struct stat now {};
      if (::stat(path.c_str(), &now) != 0) {
        handle_ = dir.Release();
        return;
      }
      continue;  // created meanwhile: lock the file itself
    }
    LockTellingWait(file.get(), path, onWait, told);
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && SameFile(now, info)) {
      handle_ = file.Release();
      return;
    }
    // Replaced (or removed) while this process waited: lock what is there now.
  }
}

ReplaceLock::~ReplaceLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace platform
