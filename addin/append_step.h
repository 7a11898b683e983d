// The after-compile step that appends the line table to the project's executable.
#pragma once

#include <string>

#include "linetable/line_table.h"

namespace addin {

// Builds the line table from the map files of `exePath` and of the DLL projects of
// RealDLLString, for the host version `hostVersion`, and appends it to the executable.
// Problems with map files are shown as one warning box; errors of the builder propagate.
// The package builds' after-link step (PackageBuild::afterLink).
void AppendLineTable(const std::string& exePath, linetable::HostVersion hostVersion);

}  // namespace addin
