// The build identity and line-table step of the add-in's test program: a host version 5 build
// whose line-table step only records the executables it was asked to extend.
#pragma once

#include <string>
#include <vector>

namespace qhaddin::testing {

// Executables the line-table step was called with, in order; tests clear it.
std::vector<std::string>& AppendLineTableCalls();

}  // namespace qhaddin::testing
