// The bounded reading of a table block, shared by the readers of tables (table_reader.cpp,
// table_pass.cpp, line_index.cpp): a cursor whose every read stays inside the bytes it was given
// and whose failures are TableErrors carrying the file offset, and the walks over the records
// that every reader makes in the same order, so that a damaged table is reported alike by all.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "linetable/delta_code.h"
#include "linetable/line_table.h"
#include "linetable/table_end.h"
#include "platform/byte_order.h"

namespace linetable {

inline constexpr std::size_t kTrailerSize = 8;

// Reads fields from [pos, end) of a table block whose first byte is at file offset `base`.
class Cursor {
 public:
  Cursor(std::span<const unsigned char> block, std::uint64_t base, std::size_t pos, std::size_t end)
      : block_(block.first(end)), base_(base), pos_(pos) {}

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return block_.size() - pos_; }
  bool AtEnd() const { return pos_ == block_.size(); }

  std::uint8_t U8(const char* what) { return Take(1, what)[0]; }
  std::uint16_t U16(const char* what) {
    const unsigned char* p = Take(2, what);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::uint32_t U32(const char* what) { return platform::LoadLittleEndian32(Take(4, what)); }
  std::string Name(const char* what) {
    const std::size_t length = U8(what);
    const unsigned char* p = Take(length, what);
    return std::string(reinterpret_cast<const char*>(p), length);
  }
  void Skip(std::uint64_t n, const char* what) {
    if (n > left()) Fail(pos_, std::string(what) + " of " + std::to_string(n) + " bytes, but only " +
                                   std::to_string(left()) + " bytes remain");
    pos_ += static_cast<std::size_t>(n);
  }
  Delta Code(std::uint32_t index, std::uint32_t count) {
    Delta delta;
    if (!DecodeDelta(block_, pos_, delta)) FailCode(index, count);
    return delta;
  }
  // The one-byte codes in a row at the cursor, at most `most` and eight at a time, which it moves
  // past; none when fewer than eight bytes remain. Most codes are one byte: taking them eight at
  // a time spares the readers a test of each code's length.
  std::span<const unsigned char> TakeShortCodes(std::uint32_t most) {
    if (left() < 8) return {};
    const std::uint64_t bytes = platform::LoadLittleEndian64(block_.data() + pos_);
    // The top bit of each byte that opens a longer code (253-255: top bit set, and the low seven
    // bits plus 3 carry into the top bit); no sum carries into the next byte.
    constexpr std::uint64_t kTops = 0x8080808080808080;
    const std::uint64_t longCodes = ((bytes & ~kTops) + 0x0303030303030303) & bytes & kTops;
    const std::size_t run = std::min<std::size_t>(longCodes == 0 ? 8 : std::countr_zero(longCodes) / 8, most);
    const std::span<const unsigned char> shorts = block_.subspan(pos_, run);
    pos_ += run;
    return shorts;
  }
  // Moves past codes `from` to `count` - 1 of a section of `count` codes without decoding them,
  // checking only that each fits (the first byte of each gives its length).
  void SkipCodes(std::uint32_t count, std::uint32_t from = 0) {
    for (std::uint32_t i = from; i < count;) {
      const std::size_t shorts = TakeShortCodes(count - i).size();
      i += static_cast<std::uint32_t>(shorts);
      if (i == count || shorts == 8) continue;
      if (pos_ >= block_.size() || DeltaCodeLength(block_[pos_]) > left()) FailCode(i, count);
      pos_ += DeltaCodeLength(block_[pos_]);
      ++i;
    }
  }

  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    throw TableError(base_ + at, at, what);
  }
  [[noreturn]] void FailCode(std::uint32_t index, std::uint32_t count) const {
    Fail(pos_, "delta code " + std::to_string(index + 1) + " of " + std::to_string(count) +
                   " runs past the end of the module's section records");
  }

 private:
  const unsigned char* Take(std::size_t n, const char* what) {
    if (n > left()) {
      Fail(pos_, std::string("expected ") + what + " (" + std::to_string(n) + " bytes), found " +
                     std::to_string(left()) + " bytes");
    }
    const unsigned char* p = block_.data() + pos_;
    pos_ += n;
    return p;
  }

  std::span<const unsigned char> block_;
  std::uint64_t base_;
  std::size_t pos_;
};

// Reads the head of a section record: its name into `fileName`, its first entry into `first`;
// returns its count of delta codes, checked against the bytes that remain.
inline std::uint32_t ReadSectionHead(Cursor& records, std::string& fileName, LineEntry& first) {
  fileName = records.Name("section name");
  first.line = records.U16("first line number");
  first.address = records.U32("first address");
  const std::size_t countAt = records.pos();
  const std::uint32_t count = records.U32("delta code count");
  // Every code takes at least one byte.
  if (count > records.left()) {
    records.Fail(countAt, "count of " + std::to_string(count) + " delta codes, but only " +
                              std::to_string(records.left()) + " bytes of section records remain");
  }
  return count;
}

// The entry after `entry` and the one-byte codes `shorts`, a run that TakeShortCodes gave.
inline LineEntry AfterShortCodes(LineEntry entry, std::span<const unsigned char> shorts) {
  // The run's sums without a loop: its codes are the low bytes of the eight that follow
  // (TakeShortCodes gives a run only where eight remain).
  const std::uint64_t bytes = platform::LoadLittleEndian64(shorts.data());
  const std::uint64_t run = shorts.size() == 8 ? bytes : bytes & ((std::uint64_t{1} << (8 * shorts.size())) - 1);
  const std::uint64_t addresses = run & 0x3F3F3F3F3F3F3F3F;  // each at most 63, 504 together
  const std::uint64_t pairs = (addresses & 0x00FF00FF00FF00FF) + (addresses >> 8 & 0x00FF00FF00FF00FF);
  entry.address += static_cast<std::uint32_t>((pairs * 0x0001000100010001) >> 48);
  entry.line = static_cast<std::uint16_t>(entry.line + (((run >> 6 & 0x0303030303030303) * 0x0101010101010101) >> 56));
  return entry;
}

// For WalkSection: hand out every entry.
struct HandEveryEntry {
  bool operator()(const LineEntry&, const LineEntry&, bool) const { return false; }
};

// Reads one section record, handing each of its entries in order to `onEntry`; returns the
// number of its delta codes. Before the entries of a run of one-byte codes are handed out,
// `skipRun(before, last, lastMoved)` may take the run as a whole: with the entry before it, its
// last entry and whether that one's address differs from the one before it; when it returns
// true, the run's entries are not handed out one by one.
template <class OnEntry, class SkipRun = HandEveryEntry>
std::uint32_t WalkSection(Cursor& records, std::string& fileName, OnEntry onEntry, SkipRun skipRun = {}) {
  LineEntry entry;
  const std::uint32_t count = ReadSectionHead(records, fileName, entry);
  onEntry(entry, count);
  for (std::uint32_t i = 0; i < count;) {
    const std::span<const unsigned char> shorts = records.TakeShortCodes(count - i);
    const auto handOut = [&] {
      for (const unsigned char code : shorts) {
        entry.line = static_cast<std::uint16_t>(entry.line + (code >> 6));
        entry.address += code & 0x3F;
        onEntry(entry, count);
      }
    };
    if constexpr (std::is_same_v<SkipRun, HandEveryEntry>) {
      handOut();
    } else if (!shorts.empty()) {
      const LineEntry last = AfterShortCodes(entry, shorts);
      if (skipRun(entry, last, (shorts.back() & 0x3F) != 0)) {
        entry = last;
      } else {
        handOut();
      }
    }
    i += static_cast<std::uint32_t>(shorts.size());
    if (i == count || shorts.size() == 8) continue;
    const Delta delta = records.Code(i, count);
    entry.line = static_cast<std::uint16_t>(entry.line + delta.line);
    entry.address += delta.address;
    onEntry(entry, count);
    ++i;
  }
  return count;
}

// Reads one module record, handing the cursor over its section records to `walkRecords`, which
// reads them to their end and returns the number of their delta codes; then skips the filler.
template <class WalkRecords>
 std::string WalkModule(Cursor& table, std::span<const unsigned char> block, std::uint64_t base,
                       std::uint32_t& size, WalkRecords walkRecords) {
  std::string name = table.Name("module name");
  const std::size_t sizeAt = table.pos();
  size = table.U32("module size");
  if (size > table.left()) {
    table.Fail(sizeAt, "module size of " + std::to_string(size) + " bytes, but only " +
                           std::to_string(table.left()) + " bytes remain before the trailer");
  }
  Cursor records(block, base, table.pos(), table.pos() + size);
  const std::uint64_t deltaCodes = walkRecords(records);
  table.Skip(size, "section records");
  table.Skip(deltaCodes * kFillerPerDeltaCode, "module filler");
  return name;
}

// Checks that `block` has room for the leading filler and returns a cursor past it.
inline Cursor AfterLeadingFiller(std::span<const unsigned char> block, std::uint64_t base) {
  Cursor cursor(block, base, 0, block.size());
  if (block.size() < kLeadingFillerSize) {
    cursor.Fail(block.size(), "total size of " + std::to_string(block.size()) +
                                  " bytes, smaller than the leading filler of " +
                                  std::to_string(kLeadingFillerSize) + " bytes");
  }
  cursor.Skip(kLeadingFillerSize, "leading filler");
  return cursor;
}

// The total size S from a trailer at file offset `trailerAt`, checked against what precedes it.
inline std::uint32_t TotalSize(const unsigned char* trailer, std::uint64_t trailerAt) {
  const std::uint32_t totalSize = platform::LoadLittleEndian32(trailer);
  if (totalSize > trailerAt) {
    // No block starts anywhere, so there is no table offset to give.
    throw TableError(trailerAt, std::nullopt,
                     "total size of " + std::to_string(totalSize) + " bytes, but only " +
                         std::to_string(trailerAt) + " bytes precede the trailer");
  }
  return totalSize;
}

// The table block of `fileBytes`: where it starts in the file, and what follows it there.
struct FoundBlock {
  std::span<const unsigned char> block;  // without its trailer
  std::uint64_t offset = 0;
  std::optional<FollowingData> followedBy;
};

// The table block at the end of `fileBytes`, or before the code signature that ends them
// (table_end.h); nullopt without a table there.
inline std::optional<FoundBlock> FindBlock(std::span<const unsigned char> fileBytes) {
  const std::optional<TableEnd> end = FindTableEnd(fileBytes);
  if (!end) return std::nullopt;
  const auto trailerAt = static_cast<std::size_t>(end->trailerAt);
  const std::uint32_t totalSize = TotalSize(fileBytes.data() + trailerAt, trailerAt);
  const std::size_t blockAt = trailerAt - totalSize;
  return FoundBlock{fileBytes.subspan(blockAt, totalSize), std::uint64_t{blockAt}, end->followedBy};
}

}  // namespace linetable
