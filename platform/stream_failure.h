// A stream that failed, kept as a value: which side and the system's reason. The commands that
// copy or print text return it, and only their edge turns it into a message or an error, so the
// reason is the one the failing call gave, never what errno holds by the time someone looks.
#pragma once

#include <iosfwd>
#include <optional>

#include "platform/export.h"

namespace platform {

// Which of the two streams of a copy failed: the one read or the one written.
enum class StreamSide { Input, Output };

// A failed stream and the system's reason.
struct StreamFailure {
  StreamSide side;
  int error;  // errno of the call that failed; EIO when the stream failed without setting one
  bool operator==(const StreamFailure&) const = default;
};

// The failure of `side` just seen. The caller clears errno before the operation; when the
// operation failed without setting it (a stream can fail with no system call failing), the
// reason is EIO, not 0, which would read "Success".
QH_PLATFORM_API StreamFailure FailureJustSeen(StreamSide side);

// Flushes `out`; the failure when anything written to it was lost.
QH_PLATFORM_API std::optional<StreamFailure> Flush(std::ostream& out);

}  // namespace platform
