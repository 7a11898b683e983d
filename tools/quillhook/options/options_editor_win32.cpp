/*
 * Runs the dialog inside the calling process, so control returns with EditOptionFile's exit code.
 */
#include "tools/quillhook/options/dialog_backend.h"
#include "tools/quillhook/options/edit_option_file.h"
#include "tools/quillhook/options/options_editor.h"

namespace quillhook {

int RunOptionsEditor(const std::string& file) { return EditOptionFile(file, MakeDialogBackend()); }

}  // namespace quillhook
