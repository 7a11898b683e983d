/*
 * Writes a message box to a stream as plain text in two steps: PrintBoxFrame gives the heading and
 * the text, and PrintBoxAnswer closes the block with the buttons.
 */
#include "host/box_report.h"

#include <ostream>

namespace host {
namespace {

const char* IconName(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Warning: return "warning";
    case platform::MessageIcon::Question: return "question";
    case platform::MessageIcon::Error: return "error";
    case platform::MessageIcon::Information: return "information";
    case platform::MessageIcon::None: break;
  }
  return "message";
}

}  // namespace

void PrintBoxFrame(std::ostream& out, const ShownBox& box) {
  out << "  +-- " << IconName(box.icon) << " box \"" << box.caption << "\"\n";
  std::string_view text = box.text;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text still prints one empty line.
  // "a\r\nb\n" goes from start 0 to 3 to 5 and prints "a", "b" and an empty line.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    out << "  | " << line << "\n";
    if (end == std::string_view::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

void PrintBoxAnswer(std::ostream& out, const ShownBox& box, platform::MessageAnswer answer,
                    std::string_view reason) {
  // A box with only OK offers no choice, so the answer and the reason are ignored.
  if (box.buttons == platform::MessageButtons::Ok) {
    out << "  +-- [OK]\n" << std::flush;
    return;
  }
  out << "  +-- [Yes] [No] -> " << (answer == platform::MessageAnswer::Yes ? "Yes" : "No") << " ("
      << reason << ")\n"
      << std::flush;
}

}  // namespace host
