// The MessageBoxA style flags for an icon and a set of buttons. Kept apart from the Win32 code
// so that the mapping is checked on every build, not only on Windows.
#pragma once

#include "platform/message_box/message_box.h"

namespace platform {

inline constexpr unsigned kMbOk = 0x00;
inline constexpr unsigned kMbYesNo = 0x04;
inline constexpr unsigned kMbIconHand = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconAsterisk = 0x40;
inline constexpr int kIdYes = 6;

constexpr unsigned Win32MessageBoxFlags(MessageIcon icon, MessageButtons buttons) {
  unsigned flags = buttons == MessageButtons::YesNo ? kMbYesNo : kMbOk;
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Warning: flags |= kMbIconExclamation; break;
    case MessageIcon::Question: flags |= kMbIconQuestion; break;
    case MessageIcon::Error: flags |= kMbIconHand; break;
    case MessageIcon::Information: flags |= kMbIconAsterisk; break;
  }
  return flags;
}

// The answer for MessageBoxA's result. A failed box (0) answers a question with No, the
// answer that changes nothing.
constexpr MessageAnswer Win32MessageBoxAnswer(int result, MessageButtons buttons) {
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return result == kIdYes ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace platform
