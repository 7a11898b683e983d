// The options that say which maps a table is built from, the same for `append` and `verify`:
// --dll PROJECT.dpr (repeated, in order) and --host-version 5|4|3.
#pragma once

#include <string>
#include <vector>

namespace quillhook {

struct BuildInputs {
  std::vector<std::string> dllProjects;
  int hostVersion = 5;  // the option's check lets only 5, 4 and 3 through
};

}  // namespace quillhook
