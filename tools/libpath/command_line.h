// The splitting of a raw Windows command line into arguments, by libpath's own rules (not
// those of the C run-time): bytes 1 to 32 separate arguments; a double quote opens a stretch,
// closed by the next double quote or the end, whose bytes all belong to the argument and whose
// quotes are dropped; a "" pair at the start of an argument is skipped with the separators
// after it, so an empty quoted argument yields none. There is no escape for a quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace libpath {

// Every argument of `commandLine`, the program's own name first. Arguments of any length are
// taken whole.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace libpath
