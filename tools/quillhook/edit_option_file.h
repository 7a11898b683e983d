// The options dialog on an option file, as `quillhook options edit` shows it: the part that
// needs a dialog toolkit, kept apart from the command line so that quillhook itself need not
// link one (see options_editor.h).
#pragma once

#include <string>

namespace quillhook {

// Loads the option set of `file`, shows the options dialog with the backend of
// MakeDialogBackend(), and saves into `file` on OK. Returns kExitSuccess on OK, kExitFailure on
// Cancel (after saying which on standard output) and when there is no display to show the
// dialog on (after saying why on standard error, file untouched). Throws platform::Error (and
// its file errors) when the file cannot be read or written.
int EditOptionFile(const std::string& file);

}  // namespace quillhook
