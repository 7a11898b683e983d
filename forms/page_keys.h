// The keys that change pages from anywhere in a form, as the component library's page control
// and Windows' property sheets take them: Ctrl+Tab and Ctrl+PgDn the next page, Ctrl+Shift+Tab
// and Ctrl+PgUp the previous one. Each backend turns its key events into a KeyStroke and hands
// the step PageStepOfKey names to TForm::UserPageKey, so every backend changes pages alike.
#pragma once

#include <optional>

#include "forms/export.h"

namespace forms {

// The keys that matter here; every other key is Other.
enum class KeyName { Tab, PageDown, PageUp, Other };

// One key press with the modifiers held.
struct KeyStroke {
  KeyName key = KeyName::Other;
  bool ctrl = false;
  bool shift = false;
};

// Which way a page key goes; the pages wrap around at either end.
enum class PageStep { Next, Previous };

// The page step `stroke` asks for; nothing for a key that changes no page (a Tab without Ctrl
// moves the focus instead).
QH_FORMS_API std::optional<PageStep> PageStepOfKey(const KeyStroke& stroke);

}  // namespace forms
