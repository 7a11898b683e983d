// What sets one package build apart from the others: the host version it is for. Each package
// build defines these once (package_entry.cpp, compiled per build), and so does each test
// program that links the add-in's code (testing/test_build.cpp).
#pragma once

#include "linetable/line_table.h"

namespace qhaddin {

// Decides the end marker of the line-number part of the host linker's map files.
extern const linetable::HostVersion kBuildHostVersion;

}  // namespace qhaddin
