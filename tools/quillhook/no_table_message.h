// The words dump, lookup, symbolize and verify use for an executable without a line table.
#pragma once

#include <string>

namespace quillhook {

// "EXE: has no line table (it does not end with the magic 0x0004C27B)", the magic written from
// linetable::kMagic.
std::string NoTableMessage(const std::string& exe);

}  // namespace quillhook
