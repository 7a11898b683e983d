/*
 * Puts the location of a line table, and of the data after it, into sentences for people and a
 * JSON object. It only formats the values it is given and does not open the executable.
 */
#include "crashinfo/no_table_message.h"

#include <cstdio>

#include "crashinfo/address.h"

namespace crashinfo {

namespace {

using Kind = linetable::FollowingData::Kind;

}  // namespace

std::string NoTableMessage(const std::string& exe, const std::optional<linetable::FollowingData>& hidden) {
  if (!hidden) return exe + ": has no line table (it does not end with the magic 0x" + Hex8(linetable::kMagic) + ")";
  // The size is written in decimal here, with the verb matching a single byte, while FollowingNote
  // writes it in hex.
  return exe + ": no line table at the end of the file: " + std::to_string(hidden->size) +
         (hidden->size == 1 ? " byte of unknown data follows" : " bytes of unknown data follow") +
         " the line table, from file offset " + Hex0x(hidden->offset) +
         " to the end (readers look for the table only at the end)";
}

std::string FollowingNote(const std::string& exe, const linetable::FollowingData& following) {
  const std::string where = Hex0x(following.size) + " bytes, from file offset " + Hex0x(following.offset) + " to the end";
  return exe + ": the line table ends at file offset " + Hex0x(following.tableEnd) + " and is followed by " +
         (following.kind == Kind::CodeSignature ? "a code signature: a PE certificate table of " + where
                                                : "unknown data: " + where);
}

std::string FollowingJson(const linetable::FollowingData& following) {
  // Starting from a std::string makes each + a concatenation, since two literals cannot be added.
  // Numbers are decimal because JSON has no hex form.
  return std::string("{\"kind\":") + (following.kind == Kind::CodeSignature ? "\"code-signature\"" : "\"unknown-data\"") +
         ",\"tableEnd\":" + std::to_string(following.tableEnd) + ",\"offset\":" + std::to_string(following.offset) +
         ",\"size\":" + std::to_string(following.size) + "}";
}

}  // namespace crashinfo
