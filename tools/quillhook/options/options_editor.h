// Where `quillhook options edit` shows its dialog. On Linux the dialog needs Qt, which costs
// every other subcommand about 10 ms and 13 MB at start-up when linked in; so the dialog lives
// in its own program, quillhook-options-edit beside quillhook, which `options edit` becomes
// (exec: same process id, standard streams and exit code). On Windows the dialog's backend is
// Win32, part of the forms library, and is shown in this process.
// options_editor_posix.cpp and options_editor_win32.cpp hold the two sides.
#pragma once

#include <string>

namespace quillhook {

// Edits `file` in the options dialog and gives the exit code, as EditOptionFile does. On Linux
// it does not return when the dialog program starts; platform::Error when it cannot be started.
int RunOptionsEditor(const std::string& file);

// The name of the dialog program on Linux, looked for in quillhook's own folder.
inline constexpr const char* kOptionsEditProgram = "quillhook-options-edit";

}  // namespace quillhook
