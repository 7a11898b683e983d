// Where a line table ends when something follows it. Readers find the table from the end of the
// file (line_table.h), but two things can come after it:
// - A code signature. Signing a PE file (Authenticode) after the append pads the file with zero
//   bytes to a multiple of 8 and appends the PE certificate table (image/certificate_table.h). A
//   table whose trailer ends right before it, with only that padding between, is the
//   executable's own: the readers read it through the signature.
// - Anything else (a patched or appended-to file). No reader that looks at the end finds such a
//   table, and neither does a program that reads its own table so; FindHiddenTable finds it in the
//   last kHiddenTableSearch bytes only, so that a command can say what follows it and where
//   instead of only "no table".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "linetable/line_table.h"

namespace linetable {

// The trailer of the table the readers use, and what follows that table.
struct TableEnd {
  std::uint64_t trailerAt = 0;              // file offset of the trailer (S, then the magic)
  std::optional<FollowingData> followedBy;  // the code signature after it; nullopt when it ends the file
};

// Where the trailer of the table of `fileBytes` lies: at the end when they end with the magic;
// else, in a signed PE file whose certificate table runs to the end, right before it with at
// most 7 zero bytes between. nullopt when neither holds. The total size is not checked here.
std::optional<TableEnd> FindTableEnd(std::span<const unsigned char> fileBytes);

// How far from the end FindHiddenTable looks for a trailer.
inline constexpr std::uint64_t kHiddenTableSearch = std::uint64_t{1} << 20;

// A table that other data hides from the readers, for a file in which FindTableEnd found none:
// the trailer nearest the end whose magic lies within the last `searched` bytes and whose total
// size is consistent (at least the leading filler, and no more than the bytes before it), with
// at least one byte after it. What follows it is Unknown, up to the end of the file; nullopt
// when there is no such trailer.
std::optional<FollowingData> FindHiddenTable(std::span<const unsigned char> fileBytes,
                                             std::uint64_t searched = kHiddenTableSearch);

// Same for the file at `path`, mapped, so that only its last pages are read; nullopt also when
// it cannot be opened or mapped.
std::optional<FollowingData> ReadHiddenTable(const std::string& path);

}  // namespace linetable
