// WriteFileAtomically through Win32: a new file beside the target, FlushFileBuffers, and
// MoveFileExA over the old one with write-through.
#include <windows.h>

#include <algorithm>

#include "platform/files/atomic_replace.h"
#include "platform/files/temporary_name.h"
#include "platform/win32_error.h"

namespace platform {

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The value for "no attributes" has every bit set, so without the first test a file that does
  // not exist yet would look read-only and could never be created.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    throw WriteError(path, "the file is read-only");
  std::string temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TemporaryName(path, GetCurrentProcessId());
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken leads to another try, with the next number. Any other error ends
    // the loop at once, its code still there for the message below.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE)
    throw WriteError(path, "cannot create a temporary file beside it: " +
                               Win32ErrorText(GetLastError()));
  Win32Handle file(handle);
  auto fail = [&](const std::string& what) {
    const DWORD error = GetLastError();
    // The file was opened with no sharing, so it cannot be deleted while this handle is open.
    file.Close();
    DeleteFileA(temp.c_str());
    throw WriteError(path, what + ": " + Win32ErrorText(error));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    // 2,500,000 bytes go out as two chunks of 1,048,576 and one of 402,848. The cap also keeps the
    // count within a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
      fail("cannot write the temporary file " + temp);
    done += written;
  }
  if (!FlushFileBuffers(file.get())) fail("cannot flush the temporary file " + temp);
  // Closed before the move, which the unshared handle would otherwise block.
  if (!file.Close()) fail("cannot close the temporary file " + temp);
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("cannot replace the file");
}

}  // namespace platform
