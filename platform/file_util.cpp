/*
 * Reads a file whole into a string or replaces one whole, with one implementation for Windows and
 * one for POSIX. A read tells a missing file (nullopt) from one that cannot be read
 * (FileOpenError). A write fills a temporary file beside the target and moves it over the target
 * only once its bytes are written, flushed and closed. When a step after its creation fails, up to
 * and including that move, the temporary file is removed and WriteError thrown, with the old
 * file's content untouched. Calls share only the counter that keeps temporary names apart.
 */
#include "platform/file_util.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/errors.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_error.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#endif

namespace platform {
namespace {

// Atomic, so that two threads writing at once draw different numbers.
std::atomic<unsigned> tempCounter{0};

// A name for the temporary file beside `target` that no other writer (another thread, or
// another process, which has another id) picks at the same time.
std::string TemporaryName(const std::string& target, unsigned long processId) {
  // Target a.ini in process 812 with the counter at 3 gives a.ini.~812-3. Being in the target's
  // folder, it can be renamed over the target without a copy between volumes.
  return target + ".~" + std::to_string(processId) + "-" + std::to_string(tempCounter++);
}

}  // namespace

#ifdef _WIN32

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  Win32Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing folder on the way counts as a missing file. An empty file is different: it returns
    // an empty string, not nullopt.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw FileOpenError(path, Win32ErrorText(error));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      throw FileOpenError(path, Win32ErrorText(GetLastError()));
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TemporaryName(path, GetCurrentProcessId());
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE)
    throw WriteError(path, "cannot create a temporary file beside it: " +
                               Win32ErrorText(GetLastError()));
  Win32Handle file(handle);
  auto fail = [&](const std::string& what) {
    // Saved before the clean-up, whose own calls can overwrite the last error. The lambda always
    // throws, so the steps that call it need no return after it.
    const DWORD error = GetLastError();
    file.Close();
    DeleteFileA(temp.c_str());
    throw WriteError(path, what + ": " + Win32ErrorText(error));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
      fail("cannot write the temporary file " + temp);
    done += written;
  }
  if (!FlushFileBuffers(file.get())) fail("cannot flush the temporary file " + temp);
  if (!file.Close()) fail("cannot close the temporary file " + temp);
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("cannot replace the file");
}

#else

namespace {


std::string ErrnoText(int error) { return std::strerror(error); }

// The file a write to `path` must replace: the target of a symbolic link, so that the link
// stays a link.
std::string ReplacementTarget(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself, where stat would follow it. A path that is missing or is no
  // link is used as given.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string ParentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // ENOTDIR means that a part of the path before the last is not a folder, so no file can exist
    // there either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw FileOpenError(path, ErrnoText(errno));
  }
  struct stat info;
  if (::fstat(file.get(), &info) != 0) throw FileOpenError(path, ErrnoText(errno));
  // POSIX lets a folder be opened read-only, so the open above does not refuse it.
  if (S_ISDIR(info.st_mode)) throw FileOpenError(path, ErrnoText(EISDIR));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      // A signal arrived before any byte was read, so trying again loses nothing.
      if (errno == EINTR) continue;
      throw FileOpenError(path, ErrnoText(errno));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ReplacementTarget(path);
  struct stat old;
  // Taken before the temporary file exists; `old` is filled only when this is true, and is read
  // below only then.
  const bool replacing = ::stat(target.c_str(), &old) == 0;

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
    // close and unlink can overwrite errno, so the reason is kept first.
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
      // A write of zero bytes sets no errno, so without this the message would give a stale
      // reason.
      if (written == 0) errno = EIO;
      fail("cannot write the temporary file " + temp);
    }
    done += static_cast<std::size_t>(written);
  }
  if (replacing) {
    // The mask drops the file type: mode 0100640 becomes 0640. fchmod ignores the umask, which may
    // have removed bits when the file was created.
    if (::fchmod(file.get(), old.st_mode & 07777) != 0)
      fail("cannot set the permissions of the temporary file " + temp);
    // Only a privileged process may give the file back to its owner; others keep theirs.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(file.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
      fail("cannot set the owner of the temporary file " + temp);
  }
  // Must come before the rename; otherwise a crash could leave the target's name on a file whose
  // bytes never reached the disk.
  if (::fsync(file.get()) != 0) fail("cannot flush the temporary file " + temp);
  if (!file.Close()) fail("cannot close the temporary file " + temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot replace the file");

  // Makes the rename itself durable. The file is already replaced, so a failure here is not
  // reported as a failed write.
  UniqueFd folder(::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

#endif

}  // namespace platform
