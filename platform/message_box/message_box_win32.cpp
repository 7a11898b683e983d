// The default message boxes of Windows builds: the system's own, through MessageBoxA.
#include <windows.h>

#include <string>

#include "platform/message_box/message_box.h"
#include "platform/message_box/win32_message_flags.h"

namespace platform {
namespace {

// The system's modal message box, with no owner window.
class Win32MessageBoxes : public MessageBoxes {
 public:
  MessageAnswer Show(std::string_view text, std::string_view caption, MessageIcon icon,
                     MessageButtons buttons) override {
    const std::string textZ(text);
    const std::string captionZ(caption);
    const int result = MessageBoxA(nullptr, textZ.c_str(), captionZ.c_str(),
                                   Win32MessageBoxFlags(icon, buttons));
    return Win32MessageBoxAnswer(result, buttons);
  }
};

}  // namespace

MessageBoxes& SystemMessageBoxes() {
  static Win32MessageBoxes boxes;
  return boxes;
}

}  // namespace platform
