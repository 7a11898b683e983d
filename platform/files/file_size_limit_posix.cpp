/*
 * Sets SIGXFSZ to ignored for the whole process, inherited across exec.
 */
#include "platform/files/file_size_limit.h"

#include <csignal>

namespace platform {

void FailWritesPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
