// Text typed on the command line, as the bytes to store in an option file. Option files keep
// the host's ANSI code page, Windows-1252, and are read by the rule of json_text.h (valid UTF-8
// as such, anything else as Windows-1252). On Windows the command line arrives as UTF-8 (the
// program's manifest makes UTF-8 its ANSI code page), so a typed text is stored in Windows-1252
// when every character has a form there that reads back as typed ("Grüße" as "Gr\xFC\xDFe", as
// the host IDE writes it), and as UTF-8 otherwise, which the rule reads back as typed too
// (typed_text_win32.cpp). Elsewhere the typed bytes are stored as they are (typed_text_posix.cpp).
#pragma once

#include <string>
#include <string_view>

namespace quillhook {

std::string FileTextOfTyped(std::string_view typed);

// The other way, for the dialog of `options edit`, whose controls take the process's code page:
// the characters the reading rule sees in `fileText`, in that code page (on Windows UTF-8; as
// they are elsewhere).
std::string TypedTextOfFile(std::string_view fileText);

}  // namespace quillhook
