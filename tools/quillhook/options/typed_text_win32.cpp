// Typed text on Windows: from the process's ANSI code page (UTF-8 by the manifest) to
// Windows-1252 where that reads back as typed, otherwise to UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/text/win32_wide_text.h"
#include "crashinfo/json_text.h"
#include "tools/quillhook/options/typed_text.h"

namespace quillhook {

namespace {

constexpr UINT kWindows1252 = 1252;

// The characters of `text` as the reading rule sees them.
std::u32string AsRead(std::string_view text) {
  std::u32string characters;
  crashinfo::ForEachCharacter(text, [&](char32_t c) { characters += c; });
  return characters;
}

}  // namespace

std::string FileTextOfTyped(std::string_view typed) {
  const std::wstring wide = platform::WideFromCodePage(CP_ACP, typed);
  const std::string utf8 = platform::NarrowToCodePage(CP_UTF8, wide);
  BOOL lost = FALSE;
  std::string ansi = platform::NarrowToCodePage(kWindows1252, wide, &lost);
  if (!lost && AsRead(ansi) == AsRead(utf8)) return ansi;
  return utf8;
}

std::string TypedTextOfFile(std::string_view fileText) {
  std::wstring wide;
  crashinfo::ForEachCharacter(fileText, [&](char32_t c) {
    if (c < 0x10000) {
      wide += static_cast<wchar_t>(c);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  });
  return platform::NarrowToCodePage(CP_ACP, wide);
}

}  // namespace quillhook
