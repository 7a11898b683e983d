// The search for a piece of text in a map that the scan makes for the first section header and
// for the end marker. find_text_posix.cpp and find_text_win32.cpp hold the two sides: the C
// library's memmem where there is one, the standard library's searcher on Windows.
#pragma once

#include <string_view>

namespace linetable {

// The first occurrence of `pattern` in [from, to), or nullptr (also when from >= to).
const char* FindText(const char* from, const char* to, std::string_view pattern);

}  // namespace linetable
