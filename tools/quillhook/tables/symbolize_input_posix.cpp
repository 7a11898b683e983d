#include "tools/quillhook/tables/symbolize_input.h"

#include <poll.h>

namespace quillhook {

bool StandardInputWaits() {
  pollfd input{0, POLLIN, 0};
  // A file is always readable; a pipe is when it holds bytes or its writer has closed it.
  return ::poll(&input, 1, 0) == 1 && (input.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace quillhook
