// What lookup and symbolize say when the module asked for is not in the table.
#pragma once

#include <string>
#include <string_view>

#include "linetable/line_table.h"

namespace quillhook {

// The message for a module that linetable::FindModule did not find: which file, which name,
// and what the table has (names with their control bytes escaped).
std::string NoSuchModule(std::string_view exe, const linetable::LineTable& table, std::string_view name);

}  // namespace quillhook
