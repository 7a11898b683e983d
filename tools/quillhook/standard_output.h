// Standard output of the subcommands: a report that did not reach it is a failure, not a
// success (a full disk, /dev/full, a closed descriptor).
#pragma once

#include "platform/errors.h"
#include "platform/stream_failure.h"

namespace quillhook {

// The error that names standard output and gives the reason of `failure`.
platform::WriteError StandardOutputError(const platform::StreamFailure& failure);

// Flushes standard output; throws StandardOutputError when anything written to it was lost.
void FinishStandardOutput();

}  // namespace quillhook
