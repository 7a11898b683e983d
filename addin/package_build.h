// What sets one package build apart from the others in unit Main, handed to it at package
// start-up (MainStartup, called by package_entry.cpp) or by a test: the host version the build
// is for and the step that runs after a compile made a new executable. (The options unit gets
// the build's version text the same way, options::QhOptionStartup.)
#pragma once

#include <string>

#include "linetable/line_table.h"

namespace addin {

// Appends the line table to the executable at `exePath`, reading map files of the host
// `version`. Errors propagate to the host.
using AfterLinkStep = void (*)(const std::string& exePath, linetable::HostVersion version);

struct PackageBuild {
  // Decides the end marker of the line-number part of the host linker's map files.
  linetable::HostVersion hostVersion = linetable::HostVersion::V5;
  // Called by CompileFinished; none: nothing is appended.
  AfterLinkStep afterLink = nullptr;
};

// This package build, as handed to MainStartup. A plain constant-initialised value, so that it
// is in place before any start-up code of the package runs.
extern PackageBuild ThisBuild;

}  // namespace addin
