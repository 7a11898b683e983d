/*
 * Gives the options dialog a Qt backend, owned by the caller.
 */
#include "tools/quillhook/options/dialog_backend.h"

#include "forms/qt/qt_backend.h"

namespace quillhook {

std::unique_ptr<forms::Backend> MakeDialogBackend() { return forms::qt::MakeQtBackend(); }

}  // namespace quillhook
