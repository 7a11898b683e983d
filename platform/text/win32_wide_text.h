// Text between a Windows code page and the system's wide characters, for the Windows build's
// calls that show text (the console's wide output, drawing) and for converting typed text.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// `bytes` in code page `codePage` (CP_ACP: the process's ANSI code page) as wide characters.
inline std::wstring WideFromCodePage(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

// `wide` in code page `codePage`. With `lost` (not for CP_UTF8, which has a form for every
// character), characters the code page has no form for are not given a look-alike, and *lost
// tells whether there was one.
inline std::string NarrowToCodePage(UINT codePage, std::wstring_view wide, BOOL* lost = nullptr) {
  if (wide.empty()) return {};
  const DWORD flags = lost ? WC_NO_BEST_FIT_CHARS : 0;
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, lost);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr, lost);
  return text;
}

}  // namespace platform

#endif  // _WIN32
