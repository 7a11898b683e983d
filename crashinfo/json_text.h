// Names and texts out of maps, line tables and option files, made safe for output: JSON string
// literals, and text for people with control characters escaped. One rule for both: a text
// that is valid UTF-8 (a newer linker's names) is taken as such; any other is the host's ANSI
// code page, Windows-1252, and converted from it. Output is UTF-8; only real control
// characters (C0, DEL, C1) are escaped. The bytes in the files are never changed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace crashinfo {

// The length of the UTF-8 sequence at `at` when it is a valid one (shortest form, no surrogate,
// at most U+10FFFF), else 0; `cp` receives its code point.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& cp);

// Calls `each` with the characters of `text`, read by the rule above.
void ForEachCharacter(std::string_view text, const std::function<void(char32_t)>& each);

// One character for a terminal: UTF-8, or \xNN for a control character.
std::string EscapeCharacter(char32_t cp);

// `text` as a quoted JSON string.
std::string JsonQuote(std::string_view text);

// `text` for a terminal: control characters (C0, DEL and C1) written as \xNN, so that names out
// of a map or a table cannot move the cursor or change the terminal's state.
std::string EscapeControls(std::string_view text);

}  // namespace crashinfo
