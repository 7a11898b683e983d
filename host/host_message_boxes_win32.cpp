#include <windows.h>

#include "host/host_message_boxes.h"
#include "host/win32_box_watcher.h"

namespace host {

std::unique_ptr<HostMessageBoxes> InstallHostMessageBoxes(std::ostream& out, platform::MessageAnswer answer) {
  // The package's boxes stay the system's own (MessageBoxA); only who answers them differs.
  // A console, not merely a character device (NUL is one too), means someone can answer.
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  return std::make_unique<Win32BoxWatcher>(out, answer, !console);
}

}  // namespace host
