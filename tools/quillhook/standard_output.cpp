/*
 * Turns a failed flush of std::cout into a thrown WriteError, whose reason is the text of the
 * error number in the failure.
 */
#include "tools/quillhook/standard_output.h"

#include <iostream>

#include "platform/errors.h"

namespace quillhook {

platform::WriteError StandardOutputError(const platform::StreamFailure& failure) {
  return platform::WriteError("standard output", platform::ErrnoText(failure.error));
}

void FinishStandardOutput() {
  if (const std::optional<platform::StreamFailure> failed = platform::Flush(std::cout)) throw StandardOutputError(*failed);
}

}  // namespace quillhook
