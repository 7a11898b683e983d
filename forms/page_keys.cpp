/*
 * Turns a key press into a page step, with Ctrl required whatever the key.
 */
#include "forms/page_keys.h"

namespace forms {

std::optional<PageStep> PageStepOfKey(const KeyStroke& stroke) {
  if (!stroke.ctrl) return std::nullopt;
  switch (stroke.key) {
    case KeyName::Tab: return stroke.shift ? PageStep::Previous : PageStep::Next;
    // Shift is not looked at here, so Ctrl+Shift+PgDn also means Next.
    case KeyName::PageDown: return PageStep::Next;
    case KeyName::PageUp: return PageStep::Previous;
    case KeyName::Other: break;
  }
  return std::nullopt;
}

}  // namespace forms
