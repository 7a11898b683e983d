/*
 * Returns null, so the dialog runs on the control layer's default backend.
 */
#include "tools/quillhook/options/dialog_backend.h"

namespace quillhook {

std::unique_ptr<forms::Backend> MakeDialogBackend() { return nullptr; }

}  // namespace quillhook
