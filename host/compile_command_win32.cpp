/*
 * Builds a command line for the interpreter, starts it in the given folder, blocks until it ends
 * and returns its exit code. A failed start, wait or exit-code query becomes a platform::Error
 * with the system's error text.
 */
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "host/compile_command.h"
#include "platform/errors.h"
#include "platform/win32_error.h"

namespace host {

int RunCompileCommand(const std::string& folder, const std::string& command) {
  // /s /c "COMMAND": the interpreter drops the outer quotes and runs the rest as it stands, so
  // quotes inside the command keep their meaning.
  const char* comSpec = std::getenv("ComSpec");
  // An unset or empty ComSpec falls back to cmd.exe.
  std::string interpreter = comSpec && *comSpec ? comSpec : "cmd.exe";
  std::string line = "\"" + interpreter + "\" /s /c \"" + command + "\"";
  // CreateProcessA takes the command line through a non-const pointer, so it gets a writable,
  // null-terminated copy.
  std::vector<char> mutableLine(line.begin(), line.end());
  mutableLine.push_back('\0');
  const std::string& directory = folder;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Passing TRUE lets the child inherit inheritable handles, so its output can go where the host's
  // goes.
  if (!CreateProcessA(interpreter.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      directory.c_str(), &startup, &process))
    throw platform::Error("cannot start the compile command with " + interpreter + " in " + directory +
                          ": " + platform::Win32ErrorText(GetLastError()));
  platform::Win32Handle processHandle(process.hProcess);
  platform::Win32Handle threadHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0)
    throw platform::Error("lost the compile command: " + platform::Win32ErrorText(GetLastError()));
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.hProcess, &exitCode))
    throw platform::Error("cannot read the compile command's exit status: " +
                          platform::Win32ErrorText(GetLastError()));
  return static_cast<int>(exitCode);
}

}  // namespace host
