// Picking a module of a line table by name, as lookup and symbolize let the user do.
#pragma once

#include <string>
#include <string_view>

#include "linetable/line_table.h"

namespace quillhook {

// The module named `name` (without regard to letter case), the first module (the
// executable's) when `name` is empty, or nullptr when there is no such module.
const linetable::ModuleRecord* FindModule(const linetable::LineTable& table, std::string_view name);

// The message for a FindModule that found nothing: which file, which name, and what it has.
std::string NoSuchModule(std::string_view exe, const linetable::LineTable& table,
                         std::string_view name);

}  // namespace quillhook
