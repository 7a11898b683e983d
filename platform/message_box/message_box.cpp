#include "platform/message_box/message_box.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {

std::atomic<MessageBoxes*> installed{nullptr};

// Line breaks of the text (CR LF, or CR or LF alone) as the terminal's own line breaks.
std::string WithLocalLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

MessageBoxes& CurrentMessageBoxes() {
  MessageBoxes* boxes = installed.load();
  return boxes ? *boxes : SystemMessageBoxes();
}

void SetMessageBoxes(MessageBoxes* boxes) { installed.store(boxes); }

MessageAnswer StderrMessageBoxes::Show(std::string_view text, std::string_view caption,
                                       MessageIcon, MessageButtons buttons) {
  std::string line = WithLocalLineBreaks(caption);
  line += ": ";
  line += WithLocalLineBreaks(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Nobody can answer a question here; No is the answer that changes nothing.
  return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

MessageAnswer RecordingMessageBoxes::Show(std::string_view text, std::string_view caption,
                                          MessageIcon icon, MessageButtons buttons) {
  shown_.push_back({std::string(text), std::string(caption), icon, buttons});
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok : answer_;
}

ScopedMessageBoxes::ScopedMessageBoxes(MessageBoxes& boxes) : previous_(installed.load()) {
  SetMessageBoxes(&boxes);
}

ScopedMessageBoxes::~ScopedMessageBoxes() { SetMessageBoxes(previous_); }

}  // namespace platform
