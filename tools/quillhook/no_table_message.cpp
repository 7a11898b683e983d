/*
 * Formats the magic from linetable::kMagic on each call, so the message follows the constant.
 */
#include "tools/quillhook/no_table_message.h"

#include "linetable/line_table.h"
#include "tools/quillhook/address.h"

namespace quillhook {

std::string NoTableMessage(const std::string& exe) {
  return exe + ": has no line table (it does not end with the magic 0x" + Hex8(linetable::kMagic) + ")";
}

}  // namespace quillhook
