// ReplaceLock through a lock file beside the target ("NAME.lock"), opened so that it goes
// when its last handle closes, and LockFileEx on it. The target itself cannot carry the lock:
// MoveFileExA puts a new file at the path, and a file that does not exist yet has nothing to
// lock.
#include <windows.h>

#include "platform/files/replace_lock.h"
#include "platform/win32_error.h"

namespace platform {

ReplaceLock::ReplaceLock(const std::string& path) : handle_(-1) {
  const std::string lockPath = path + ".lock";
  HANDLE handle = INVALID_HANDLE_VALUE;
  // While the last holder's handle closes, the file waits to be deleted and cannot be opened;
  // that lasts moments, so a refusal is tried again a bounded number of times.
  for (int attempt = 0; attempt < 1000 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    handle = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_ACCESS_DENIED) break;
    if (handle == INVALID_HANDLE_VALUE) Sleep(1);
  }
  if (handle == INVALID_HANDLE_VALUE)
    throw FileOpenError(path, "cannot be locked: " + Win32ErrorText(GetLastError()));
  OVERLAPPED at{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    throw FileOpenError(path, "cannot be locked: " + Win32ErrorText(error));
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

ReplaceLock::~ReplaceLock() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

}  // namespace platform
