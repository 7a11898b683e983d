// How the stand-in host tells of a message box in its report: a framed block with the icon,
// the caption and each line of the text, followed by the buttons and the answer. The Linux
// host's terminal boxes and the Windows host's watcher of real boxes share it, so both
// hosts report a box the same way.
#pragma once

#include <iosfwd>
#include <string_view>

#include "platform/message_box/message_box.h"

namespace host {

// One box the package showed: text, caption, icon and buttons.
using ShownBox = platform::RecordingMessageBoxes::Shown;

// "  +-- warning box "Warning."" and one "  | " line per line of the text (CR LF, CR and LF
// all break lines).
void PrintBoxFrame(std::ostream& out, const ShownBox& box);

// The answer line of a box answered without asking anyone: "  +-- [OK]" or
// "  +-- [Yes] [No] -> Yes (REASON)".
void PrintBoxAnswer(std::ostream& out, const ShownBox& box, platform::MessageAnswer answer,
                    std::string_view reason);

}  // namespace host
