/*
 * Ignores SIGPIPE for the whole process; programs it executes inherit that.
 */
#include "platform/text/closed_pipe.h"

#include <csignal>

namespace platform {

void FailWritesToClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
