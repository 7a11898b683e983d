// The after-compile step that appends the line table to the project's executable.
#pragma once

#include <string>

namespace qhaddin {

// Builds the line table from the map files of `exePath` and of the DLL projects of
// RealDLLString, for this build's host version, and appends it to the executable. Problems
// with map files are shown as one warning box; errors of the builder propagate.
void AppendLineTable(const std::string& exePath);

}  // namespace qhaddin
