#include "tools/quillhook/standard_output.h"

#include <cerrno>
#include <iostream>

#include "platform/errors.h"

namespace quillhook {

void FinishStandardOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout) throw platform::WriteError("standard output", platform::ErrnoText(errno != 0 ? errno : EIO));
}

}  // namespace quillhook
