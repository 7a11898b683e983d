/*
 * Shows the package's boxes on the terminal, reading answers from stdin, for as long as the
 * returned object lives.
 */
#include "host/host_message_boxes.h"

#include <cstdio>

#include "host/terminal_message_boxes.h"

namespace host {
namespace {

class TerminalHostBoxes final : public HostMessageBoxes {
 public:
  TerminalHostBoxes(std::ostream& out, platform::MessageAnswer answer)
      : boxes_(out, stdin, answer), installed_(boxes_) {}
  const std::vector<ShownBox>& shown() const override { return boxes_.shown(); }

 private:
  // Declared before installed_, which is built from it, so it is constructed first and destroyed
  // last.
  TerminalMessageBoxes boxes_;
  platform::ScopedMessageBoxes installed_;
};

}  // namespace

std::unique_ptr<HostMessageBoxes> InstallHostMessageBoxes(std::ostream& out,
                                                          platform::MessageAnswer answer) {
  return std::make_unique<TerminalHostBoxes>(out, answer);
}

}  // namespace host
