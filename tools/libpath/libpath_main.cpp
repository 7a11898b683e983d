// libpath.exe: adds a folder to, or removes it from, the IDE's library search path of one IDE
// version in the current user's registry. A GUI-subsystem program that opens no window and
// no console, shows nothing and ends with exit code 0 whatever happened:
//   libpath FOLDER WORDS... | VERSION +|-
#include <windows.h>

#include "platform/registry/win32_registry.h"
#include "tools/libpath/libpath_run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    platform::Win32Registry registry;
    libpath::RunLibPath(registry, GetCommandLineA());
  } catch (...) {
    // Out of memory is the only thing that can throw; the tool reports nothing, as always.
  }
  return 0;
}
