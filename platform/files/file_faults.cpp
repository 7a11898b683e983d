/*
 * Keeps one process-wide set of provoked failures, created on first use.
 */
#include "platform/files/file_faults.h"

namespace platform {

FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

}  // namespace platform
