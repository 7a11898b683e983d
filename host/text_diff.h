// A line diff of two versions of a text, in the unified layout, for showing what an edit did.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace host {

// The changed lines of `after` against `before`, in hunks with `context` unchanged lines
// around each change. Lines end at LF. The line end most lines have is not shown; the other one is, as
// "\r" (CR LF among LF lines) or "\n" (LF among CR LF lines), and so are a CR that ends no
// line and other control characters, so that a stray line break is visible. Empty when the
// texts are equal.
std::string LineDiff(std::string_view before, std::string_view after, std::string_view name,
                     int context = 2);

// Writes `text` to `out` with each of its lines indented by four blanks.
void PrintIndented(const std::string& text, std::ostream& out);

}  // namespace host
