// Windows has no SIGPIPE: a write to a pipe without a reader fails with an error of its own.
#include "platform/text/closed_pipe.h"

namespace platform {

void FailWritesToClosedPipes() {}

}  // namespace platform
