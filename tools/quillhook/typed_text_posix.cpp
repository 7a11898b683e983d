// Typed text on POSIX systems: stored as typed.
#include "tools/quillhook/typed_text.h"

namespace quillhook {

std::string FileTextOfTyped(std::string_view typed) { return std::string(typed); }

}  // namespace quillhook
