#include "host/terminal_message_boxes.h"

#include <unistd.h>

#include <ostream>

namespace qhhost {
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

// One line of the box per line of the text; CR LF, CR and LF all break lines.
void WriteLines(std::ostream& out, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    out << "  | " << line << "\n";
    if (end == std::string_view::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

}  // namespace

platform::MessageAnswer TerminalMessageBoxes::Show(std::string_view text, std::string_view caption,
                                                   platform::MessageIcon icon,
                                                   platform::MessageButtons buttons) {
  shown_.push_back({std::string(text), std::string(caption)});
  out_ << "  +-- " << IconName(icon) << " box \"" << caption << "\"\n";
  WriteLines(out_, text);
  if (buttons == platform::MessageButtons::Ok) {
    out_ << "  +-- [OK]\n" << std::flush;
    return platform::MessageAnswer::Ok;
  }

  bool canAsk = in_ != nullptr && isatty(fileno(in_));
  if (!canAsk) {
    bool yes = answer_ == platform::MessageAnswer::Yes;
    out_ << "  +-- [Yes] [No] -> " << (yes ? "Yes" : "No") << " (no terminal to ask)\n" << std::flush;
    return yes ? platform::MessageAnswer::Yes : platform::MessageAnswer::No;
  }
  for (;;) {
    out_ << "  +-- [Yes] [No] ? " << std::flush;
    char line[64];
    if (std::fgets(line, sizeof line, in_) == nullptr) {
      out_ << "No (end of input)\n" << std::flush;
      return platform::MessageAnswer::No;
    }
    if (line[0] == 'y' || line[0] == 'Y') return platform::MessageAnswer::Yes;
    if (line[0] == 'n' || line[0] == 'N') return platform::MessageAnswer::No;
  }
}

}  // namespace qhhost
