// The host's message boxes: how the package's warnings and questions are shown, answered and
// logged. host_message_boxes_posix.cpp shows them as framed text on the terminal
// (terminal_message_boxes.h); host_message_boxes_win32.cpp leaves them the system's own boxes
// and watches them (win32_box_watcher.h).
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "host/box_report.h"
#include "platform/message_box/message_box.h"

namespace host {

// The host's message boxes for as long as the object lives: every box the package shows is
// reported on `out` and kept in shown(). A person at a terminal (Linux) or console (Windows)
// answers questions; otherwise they get `answer`, and on Windows the real box is closed
// with it, so that no box waits for anyone in an automated run.
class HostMessageBoxes {
 public:
  virtual ~HostMessageBoxes() = default;
  virtual const std::vector<ShownBox>& shown() const = 0;
};
std::unique_ptr<HostMessageBoxes> InstallHostMessageBoxes(std::ostream& out,
                                                          platform::MessageAnswer answer);

}  // namespace host
