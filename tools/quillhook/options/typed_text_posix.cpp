// Typed text on POSIX systems: stored as typed.
#include "tools/quillhook/options/typed_text.h"

namespace quillhook {

std::string FileTextOfTyped(std::string_view typed) { return std::string(typed); }

std::string TypedTextOfFile(std::string_view fileText) { return std::string(fileText); }

}  // namespace quillhook
