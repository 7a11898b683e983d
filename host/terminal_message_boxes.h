// Message boxes on the terminal: the stand-in host shows the package's warnings and questions
// as framed text on standard output and reads the answer to a question from the terminal
// (or gives the configured answer when standard input is not a terminal).
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/box_report.h"
#include "platform/message_box/message_box.h"

namespace host {

class TerminalMessageBoxes final : public platform::MessageBoxes {
 public:
  // `answer` is given to questions when no one can be asked.
  TerminalMessageBoxes(std::ostream& out, std::FILE* in, platform::MessageAnswer answer)
      : out_(out), in_(in), answer_(answer) {}

  platform::MessageAnswer Show(std::string_view text, std::string_view caption,
                               platform::MessageIcon icon, platform::MessageButtons buttons) override;

  // The boxes shown so far, oldest first; the host reports on them after each event.
  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  std::ostream& out_;
  std::FILE* in_;
  platform::MessageAnswer answer_;
  std::vector<ShownBox> shown_;
};

}  // namespace host
