// JSON string literals for names out of line tables. The names are bytes of the host's ANSI
// code page, not UTF-8; every byte above 0x7F is written as the Latin-1 character of the same
// value ("\u00e9"), so the output is always valid JSON and a reader can get the bytes back.
#pragma once

#include <string>
#include <string_view>

namespace quillhook {

// `text` as a quoted JSON string.
std::string JsonQuote(std::string_view text);

}  // namespace quillhook
