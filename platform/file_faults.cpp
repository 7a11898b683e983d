/*
 * Keeps one shared FileFaults object, built on the first call.
 */
#include "platform/file_faults.h"

namespace platform {

FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

}  // namespace platform
