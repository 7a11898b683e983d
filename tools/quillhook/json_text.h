// Names out of maps and line tables, made safe for output: JSON string literals, and text for
// people with control bytes escaped.
//
// JSON string literals: the names are bytes of the host's ANSI
// code page, not UTF-8; every byte above 0x7F is written as the Latin-1 character of the same
// value ("\u00e9"), so the output is always valid JSON and a reader can get the bytes back.
#pragma once

#include <string>
#include <string_view>

namespace quillhook {

// `text` as a quoted JSON string.
std::string JsonQuote(std::string_view text);

// `text` for a terminal: control bytes (C0, DEL and C1) written as \xNN, so that names out of
// a map or a table cannot move the cursor or change the terminal's state. Other bytes stay.
std::string EscapeControls(std::string_view text);

}  // namespace quillhook
