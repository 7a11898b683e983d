/*
 * Turns errno into a failure value; Flush zeroes it first so that an older error is not reported.
 */
#include "platform/stream_failure.h"

#include <cerrno>
#include <ostream>

namespace platform {

StreamFailure FailureJustSeen(StreamSide side) { return {side, errno != 0 ? errno : EIO}; }

std::optional<StreamFailure> Flush(std::ostream& out) {
  errno = 0;
  out.flush();
  if (!out) return FailureJustSeen(StreamSide::Output);
  return std::nullopt;
}

}  // namespace platform
