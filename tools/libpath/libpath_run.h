// One run of libpath against a registry: split the command line, open the version's library
// key, read the search-path value, change its text and write it back with the type it had.
// Nothing is created: a missing key or value ends the run without a change.
#pragma once

#include <string_view>

#include "platform/registry/registry.h"

namespace libpath {

// How a run ended. The program shows none of them and ends with exit code 0 in each; they
// are there for tests.
enum class Outcome {
  kNoSeparator,   // no "|" argument: the registry is not touched
  kKeyNotOpened,  // the key is missing or cannot be opened with all access
  kValueNotRead,  // the value is missing, or a query failed (it grew between the two included)
  kUnchanged,     // the operation leaves the text as it is, or is not "+" or "-"
  kWritten,
  kWriteFailed,
};

Outcome RunLibPath(platform::Registry& registry, std::string_view commandLine);

}  // namespace libpath
