// The default message boxes where the system has none of its own: standard error.
#include "platform/message_box/message_box.h"

namespace platform {

MessageBoxes& SystemMessageBoxes() {
  static StderrMessageBoxes boxes;
  return boxes;
}

}  // namespace platform
