// AppendToFile through a Win32 handle: SetEndOfFile to extend the file over the zero runs,
// WriteFile at an offset for the rest, SetEndOfFile again to cut it back on failure.
#include <windows.h>

#include <algorithm>

#include "platform/files/file_append.h"
#include "platform/files/file_append_parts.h"
#include "platform/files/file_faults.h"
#include "platform/win32_error.h"

namespace platform {

void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  if (!TestFileFaults().refuseWriteTo.empty() && path == TestFileFaults().refuseWriteTo)
    throw FileOpenError(path, "cannot open for writing: access is denied");
  Win32Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE)
    throw FileOpenError(path, "cannot open for writing: " + Win32ErrorText(GetLastError()));
  // CreateFileA opens devices and pipes too, and these have no end that could be moved or cut
  // back.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) throw FileOpenError(path, "cannot open for writing: not a regular file");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size))
    throw FileOpenError(path, "cannot find the end of the file: " + Win32ErrorText(GetLastError()));
  const std::uint64_t before = static_cast<std::uint64_t>(size.QuadPart);
  const std::uint64_t total = TotalSize(chunks);
  // SetEndOfFile works at the file pointer, so the pointer is moved first. The same steps grow the
  // file and undo the growth.
  const auto setEnd = [&](std::uint64_t end) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(end);
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
  };
  const auto fail = [&](const std::string& what) {
    // The error text is taken before setEnd runs, because its calls may replace the last error.
    const std::string reason = what + ": " + Win32ErrorText(GetLastError());
    throw WriteError(path, AppendFailure(total, reason, setEnd(before)));
  };
  // Extending the file gives zeros over the fillers; only the records are written.
  if (!setEnd(before + total)) fail("cannot extend the file");
  std::uint64_t at = before;
  // For a file of 100 bytes and chunks of 10 bytes, 6 zeros and 4 bytes, the end moves to 120 and
  // the writes go to 100 and 116; a null chunk only advances at.
  for (const FileChunk& chunk : chunks) {
    for (std::uint64_t done = 0; chunk.data != nullptr && done < chunk.size;) {
      // The offset given here decides where the bytes land, so the file pointer that setEnd left
      // at the new end does not matter.
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at + done);
      where.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
      // WriteFile counts in 32 bits, so one call is given at most 1 GiB; a chunk of 2.5 GiB takes
      // at least three.
      const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(chunk.size - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file.get(), chunk.data + done, n, &written, &where) || written == 0) fail("cannot write");
      done += written;
    }
    at += chunk.size;
  }
  // After a failed Close the cut is made through a fresh handle opened by path, not through
  // setEnd, which works on the closed one. The reason is built first, since CreateFileA may change
  // the last error.
  if (!file.Close()) {
    const std::string reason = "closing after the append failed: " + Win32ErrorText(GetLastError());
    Win32Handle again(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(before);
    const bool cut = again.get() != INVALID_HANDLE_VALUE && SetFilePointerEx(again.get(), end, nullptr, FILE_BEGIN) &&
                     SetEndOfFile(again.get());
    throw WriteError(path, cut ? reason : reason + kNotCutBack);
  }
}

}  // namespace platform
