// The options dialog on an option file, as `quillhook options edit` shows it: the part that
// needs a dialog toolkit, kept apart from the command line so that quillhook itself need not
// link one (see options_editor.h).
#pragma once

#include <memory>
#include <string>

#include "forms/backend.h"

namespace quillhook {

// Loads the option set of `file`, shows the options dialog with `backend` (null: the control
// layer's default), and on OK saves what the person changed in it onto `file` as it is then
// (options::SaveOptionChanges: a change another program made meanwhile stays, where the person
// changed nothing). Returns kExitSuccess on OK, kExitFailure on Cancel (after saying which on
// standard output) and when there is no display to show the dialog on (after saying why on
// standard error, file untouched). Throws platform::Error (and its file errors) when the file
// cannot be read or written.
int EditOptionFile(const std::string& file, std::unique_ptr<forms::Backend> backend);

}  // namespace quillhook
