// ReplaceLock through a named mutex, which lives in the system's object namespace and puts
// nothing on the disk: a file beside the target (say "NAME.lock") may be a file of the user's,
// which a lock must neither change nor delete, and the target itself cannot carry the lock
// (MoveFileExA puts a new file at the path; a file that does not exist yet has nothing to lock).
//
// The mutex is named after the folder's identity (volume serial number and file index, so that
// every spelling of the folder, a mapped drive or a UNC path, names one lock) and the file name
// in upper case (ASCII letters; the file systems of Windows ignore their case), hashed to fit
// the length of an object name: two files sharing a hash only take turns. The name is in the
// session's namespace ("Local\"), so the lock excludes the programs of one logon session.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/text/ascii_text.h"
#include "platform/files/replace_lock.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

// 64-bit FNV-1a: a short, stable name for any file name.
std::uint64_t NameHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The mutex's name for `path`. FileOpenError when its folder cannot be opened.
std::string MutexName(const std::string& path) {
  char full[MAX_PATH * 4];
  char* namePart = nullptr;
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, &namePart);
  if (length == 0 || length >= sizeof full || namePart == nullptr)
    throw FileOpenError(path, "cannot be locked: " + Win32ErrorText(GetLastError()));
  const std::string name = AsciiUpperCopy(namePart);
  const std::string folder(full, static_cast<std::size_t>(namePart - full));
  Win32Handle handle(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle.get(), &info))
    throw FileOpenError(path, "cannot be locked: its folder " + folder + ": " + Win32ErrorText(GetLastError()));
  char text[96];
  std::snprintf(text, sizeof text, "Local\\Quillhook.ReplaceLock.%08lx.%08lx%08lx.%016llx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber), static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow), static_cast<unsigned long long>(NameHash(name)));
  return text;
}

}  // namespace

ReplaceLock::ReplaceLock(const std::string& path, const std::function<void()>& onWait) : handle_(-1) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr) throw FileOpenError(path, "cannot be locked: " + Win32ErrorText(GetLastError()));
  // A holder that ended without releasing leaves the mutex abandoned: it is ours then, and
  // its save either happened whole or not at all (the replace is atomic).
  DWORD result = WaitForSingleObject(mutex, 0);
  if (result == WAIT_TIMEOUT) {
    try {
      if (onWait) onWait();
    } catch (...) {
      CloseHandle(mutex);
      throw;
    }
    result = WaitForSingleObject(mutex, INFINITE);
  }
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
    const DWORD error = GetLastError();
    CloseHandle(mutex);
    throw FileOpenError(path, "cannot be locked: " + Win32ErrorText(error));
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

ReplaceLock::~ReplaceLock() {
  if (handle_ == -1) return;
  ReleaseMutex(AsHandle(handle_));
  CloseHandle(AsHandle(handle_));
}

}  // namespace platform
