// A test hook of the file primitives: failures that root cannot provoke through permissions
// (a refused open, a refused write, no memory), provoked for one named path instead.
#pragma once

#include <string>

#include "platform/export.h"

namespace platform {

// When set, the operations below fail for the path named as if the system had refused them.
// Empty to switch it off.
struct FileFaults {
  std::string refuseOpenOf;    // InputFile::Open/OpenIfExists of this path is refused ("permission denied")
  std::string failReadOf;      // InputFile::ReadAt of this path fails ("input/output error")
  std::string refuseWriteTo;   // AppendToFile to this path cannot open it for writing
  std::string noMemoryFor;     // ReadWholeFile and BlockReader of this path get no memory
};
QH_PLATFORM_API FileFaults& TestFileFaults();

}  // namespace platform
