/*
 * Each box is recorded before it is printed, so shown() already has it while a question waits. An
 * Ok box returns without reading anything.
 */
#include "host/terminal_message_boxes.h"

#include <unistd.h>

#include <ostream>

namespace host {

platform::MessageAnswer TerminalMessageBoxes::Show(std::string_view text, std::string_view caption,
                                                   platform::MessageIcon icon,
                                                   platform::MessageButtons buttons) {
  shown_.push_back({std::string(text), std::string(caption), icon, buttons});
  const ShownBox& box = shown_.back();
  PrintBoxFrame(out_, box);
  // The null test must come first, since fileno needs a stream; without one a question gets
  // answer_.
  bool canAsk = in_ != nullptr && isatty(fileno(in_));
  if (buttons == platform::MessageButtons::Ok || !canAsk) {
    platform::MessageAnswer answer =
        buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok : answer_;
    PrintBoxAnswer(out_, box, answer, "no terminal to ask");
    return answer;
  }
  // A line starting with anything but y or n asks again, while end of input counts as No and ends
  // the loop.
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

}  // namespace host
