// Runs a project's compile command the way the host's shell does: on Linux through /bin/sh -c,
// on Windows through the command interpreter (%ComSpec% /s /c), in the project's folder, with
// the host's standard output and error. Returns the command's exit status (128 + the signal
// for a command killed by one). Throws platform::Error when the command cannot be started or
// waited for.
#pragma once

#include <string>

namespace host {

int RunCompileCommand(const std::string& folder, const std::string& command);

}  // namespace host
