// InputFile through Win32 handles: CreateFileA, ReadFile at an offset, LockFileEx.
#include <windows.h>

#include <algorithm>

#include "platform/files/file_faults.h"
#include "platform/files/file_system.h"
#include "platform/files/input_file.h"
#include "platform/win32_error.h"

namespace platform {

InputFile::~InputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

std::optional<InputFile> InputFile::OpenIfExists(const std::string& path) {
  if (!TestFileFaults().refuseOpenOf.empty() && path == TestFileFaults().refuseOpenOf)
    throw FileOpenError(path, "cannot be opened: access is denied");
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    // Windows refuses to open a folder as a file with "access denied"; say what it is, as POSIX does.
    if (error == ERROR_ACCESS_DENIED && IsFolder(path))
      throw FileOpenError(path, "cannot be opened: a folder, not a regular file");
    throw FileOpenError(path, "cannot be opened: " + Win32ErrorText(error));
  }
  InputFile file(path, reinterpret_cast<std::intptr_t>(handle), 0);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileOpenError(path, "cannot be opened: not a regular file");
  file.size_ = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return file;
}

void InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  auto* to = static_cast<char*>(out);
  const bool fails = !TestFileFaults().failReadOf.empty() && path_ == TestFileFaults().failReadOf;
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD got = 0;
    if (fails ? (SetLastError(ERROR_READ_FAULT), true) : !ReadFile(AsHandle(handle_), to, chunk, &got, &at))
      throw FileReadError(path_, "cannot read at offset " + std::to_string(offset) + ": " + Win32ErrorText(GetLastError()));
    if (got == 0) throw FileReadError(path_, "ends before offset " + std::to_string(offset + n));
    to += got, offset += got, n -= got;
  }
}

void InputFile::LockExclusively() {
  // A lock on one byte far past any real file content: Windows locks keep even this process's
  // other handles out of the locked range, and the append must still write the file's end.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  if (!LockFileEx(AsHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
    throw FileOpenError(path_, "cannot be locked: " + Win32ErrorText(GetLastError()));
  // Whoever held the lock may have appended meanwhile.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size))
    throw FileOpenError(path_, "cannot be read: " + Win32ErrorText(GetLastError()));
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace platform
