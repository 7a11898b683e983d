// Standard output of the subcommands: a report that did not reach it is a failure, not a
// success (a full disk, /dev/full, a closed descriptor).
#pragma once

namespace quillhook {

// Flushes standard output; platform::WriteError naming it when anything written to it was lost.
void FinishStandardOutput();

}  // namespace quillhook
