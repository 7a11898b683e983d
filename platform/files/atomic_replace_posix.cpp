// WriteFileAtomically through POSIX calls: a new file beside the target (the target of a
// symbolic link), fsync(2), rename(2) over the old one, and fsync(2) of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files/atomic_replace.h"
#include "platform/files/regular_file_posix.h"
#include "platform/files/temporary_name.h"
#include "platform/files/unique_fd.h"

namespace platform {

namespace {

// The file a write to `path` must replace: the target of a symbolic link, so that the link
// stays a link; also the target of a dangling link, which the write then creates. A loop of
// links is refused.
std::string ReplacementTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(at.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
      throw WriteError(path, "cannot read the symbolic link " + at);
    const std::string next(target, static_cast<std::size_t>(length));
    at = next.front() == '/' || at.find('/') == std::string::npos ? next : ParentFolder(at) + "/" + next;
  }
  throw WriteError(path, "cannot be replaced: a loop of symbolic links");
}

}  // namespace

// Whether the permission bits let this process write the file. Checked by mode, as Windows
// checks its read-only attribute: the rename of a replacement needs only the folder's write
// permission, and root passes every access check, so neither stops a read-only file being
// replaced. Root goes by the owner's bit.
bool WritableByMode(const struct stat& info) {
  const uid_t user = ::geteuid();
  if (user == 0 || user == info.st_uid) return (info.st_mode & S_IWUSR) != 0;
  bool inGroup = ::getegid() == info.st_gid;
  if (!inGroup) {
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count && !inGroup; ++i) inGroup = groups[i] == info.st_gid;
  }
  return (info.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

std::string ParentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ReplacementTarget(path);
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode))
    throw WriteError(path, "cannot be replaced: not a regular file");
  if (replacing && !WritableByMode(old)) throw WriteError(path, "cannot be replaced: the file is read-only");

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(target, static_cast<unsigned long>(::getpid()));
    // 0666 lets the umask decide, as for any new file; a replaced file's bits are set below.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0)
    throw WriteError(path, "cannot create a temporary file in " + ParentFolder(target) + ": " +
                               ErrnoText(errno));
  UniqueFd file(fd);
  auto fail = [&](const std::string& what) {
    const int error = errno;
    file.Close();
    ::unlink(temp.c_str());
    throw WriteError(path, what + ": " + ErrnoText(error));
  };

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(file.get(), bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      fail("cannot write the temporary file " + temp);
    }
    done += static_cast<std::size_t>(written);
  }
  if (replacing) {
    if (::fchmod(file.get(), old.st_mode & 07777) != 0)
      fail("cannot set the permissions of the temporary file " + temp);
    // Only a privileged process may give the file back to its owner; others keep theirs.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(file.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
      fail("cannot set the owner of the temporary file " + temp);
  }
  if (::fsync(file.get()) != 0) fail("cannot flush the temporary file " + temp);
  if (!file.Close()) fail("cannot close the temporary file " + temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot replace the file");

  // Makes the rename itself durable. The file is already replaced, so a failure here is not
  // reported as a failed write.
  UniqueFd folder(::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace platform
