// Typed text on Windows: from the process's ANSI code page (UTF-8 by the manifest) to
// Windows-1252 where that reads back as typed, otherwise to UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/quillhook/json_text.h"
#include "tools/quillhook/typed_text.h"

namespace quillhook {

namespace {

constexpr UINT kWindows1252 = 1252;

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// `wide` in code page `codePage`; `lost` tells whether a character had no form there.
std::string Narrow(UINT codePage, const std::wstring& wide, BOOL* lost) {
  if (wide.empty()) return {};
  const DWORD flags = lost ? WC_NO_BEST_FIT_CHARS : 0;
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, lost);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, lost);
  return text;
}

// The characters of `text` as the reading rule sees them.
std::u32string AsRead(std::string_view text) {
  std::u32string characters;
  ForEachCharacter(text, [&](char32_t c) { characters += c; });
  return characters;
}

}  // namespace

std::string FileTextOfTyped(std::string_view typed) {
  const std::wstring wide = Wide(typed);
  const std::string utf8 = Narrow(CP_UTF8, wide, nullptr);
  BOOL lost = FALSE;
  std::string ansi = Narrow(kWindows1252, wide, &lost);
  if (!lost && AsRead(ansi) == AsRead(utf8)) return ansi;
  return utf8;
}

std::string TypedTextOfFile(std::string_view fileText) {
  std::wstring wide;
  ForEachCharacter(fileText, [&](char32_t c) {
    if (c < 0x10000) {
      wide += static_cast<wchar_t>(c);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  });
  return Narrow(CP_ACP, wide, nullptr);
}

}  // namespace quillhook
