// Windows has no file-size signal: a write past a limit fails with an error of its own.
#include "platform/files/file_size_limit.h"

namespace platform {

void FailWritesPastFileSizeLimit() {}

}  // namespace platform
