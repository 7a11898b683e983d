#include "tools/quillhook/tables/symbolize_input.h"

#include <windows.h>

namespace quillhook {

bool StandardInputWaits() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
  switch (::GetFileType(input)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      // A pipe whose writer has gone fails the peek: its end is there to be read.
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) return true;
      return waiting > 0;
    }
    default:
      return false;  // a console: whatever a person types next is a pause
  }
}

}  // namespace quillhook
