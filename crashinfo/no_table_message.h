// The words dump, lookup, symbolize and verify use for where the line table of an executable is:
// not at its end, hidden there by unknown data after it, or followed by a code signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "linetable/line_table.h"

namespace crashinfo {

// "EXE: has no line table (it does not end with the magic 0x0004C27B)", the magic written from
// linetable::kMagic. When `hidden` (linetable::FindHiddenTable) found a table that unknown data
// follows, what follows it and where instead: "EXE: no line table at the end of the file: 16
// bytes of unknown data follow the line table, from file offset 0x14DA8 to the end (readers look
// for the table only at the end)".
std::string NoTableMessage(const std::string& exe, const std::optional<linetable::FollowingData>& hidden = std::nullopt);

// What follows a table the commands read, for standard error: "EXE: the line table ends at file
// offset 0x14DAB and is followed by a code signature: a PE certificate table of 0x710 bytes, from
// file offset 0x14DB0 to the end".
std::string FollowingNote(const std::string& exe, const linetable::FollowingData& following);

// The member "followedBy" of dump's and verify's JSON objects: {"kind":"code-signature" or
// "unknown-data","tableEnd":N,"offset":N,"size":N}, file offsets and the size in bytes.
std::string FollowingJson(const linetable::FollowingData& following);


}  // namespace crashinfo
