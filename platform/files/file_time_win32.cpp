// The last-write time through the file handle, as the host reads it.
#include <windows.h>

#include "platform/errors.h"
#include "platform/files/file_time.h"
#include "platform/win32_error.h"

namespace platform {

double LastWriteTimeLocal(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, so it ends in the FileOpenError
  // below. Sharing only reads makes the open fail while another handle has the file open for
  // writing.
  Win32Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) throw FileOpenError(path, Win32ErrorText(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info))
    throw FileOpenError(path, Win32ErrorText(GetLastError()));
  FILETIME local;
  SYSTEMTIME fields;
  // The stamp is in UTC, so it is shifted to local time before it is split into fields. SYSTEMTIME
  // holds whole milliseconds; the finer part is dropped.
  if (!FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &fields))
    throw FileOpenError(path, "last-write time cannot be converted: " +
                                  Win32ErrorText(GetLastError()));
  return EncodeDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                        fields.wSecond, fields.wMilliseconds);
}

}  // namespace platform
