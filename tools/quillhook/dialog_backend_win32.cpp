/*
 * Stands in where no dialog toolkit exists: every call throws, so callers never receive null.
 */
#include "tools/quillhook/dialog_backend.h"

#include "platform/errors.h"

namespace quillhook {

std::unique_ptr<forms::Backend> MakeDialogBackend() {
  throw platform::Error("options edit: this build of quillhook has no dialog toolkit; use 'options set'");
}

}  // namespace quillhook
