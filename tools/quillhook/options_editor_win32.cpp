/*
 * Opens the editor for an option file on a newly made dialog backend and returns its result.
 */
#include "tools/quillhook/dialog_backend.h"
#include "tools/quillhook/edit_option_file.h"
#include "tools/quillhook/options_editor.h"

namespace quillhook {

int RunOptionsEditor(const std::string& file) { return EditOptionFile(file, MakeDialogBackend()); }

}  // namespace quillhook
