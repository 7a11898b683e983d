// Lays out a line table in memory: the leading filler, one module record per module with its
// section records and filler, and the trailer. The map reader drives it entry by entry.
// The fillers carry no information and make up most of a table (40 bytes per delta code), so
// they are kept as counts of zero bytes and only become bytes when the table is written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linetable/delta_code.h"
#include "linetable/table_buffer.h"
#include "platform/errors.h"
#include "platform/files/file_append.h"

namespace linetable {

// The longest name a length byte can announce; longer names are cut to this many bytes.
inline constexpr std::size_t kMaxNameLength = 255;

// The first `kMaxNameLength` bytes of `name`, so that the length byte and the bytes after it agree.
inline std::string_view FitNameLength(std::string_view name) {
  return name.substr(0, kMaxNameLength);
}

// The table would not fit its 32-bit size field: how large it would be, and the files the
// builder names as it passes the error up. The message is "a line table of N bytes does not fit
// its 32-bit size field", followed by " after the module of MAP" or " (maps A, B)", and behind
// "EXE: no line table appended: " once the executable is named.
class TableTooLarge : public platform::Error {
 public:
  explicit TableTooLarge(std::uint64_t size) : TableTooLarge(size, {}, {}, {}) {}

  // The same error, found while the module of the map at `map` was added.
  TableTooLarge AfterModuleOf(std::string map) const { return {size_, std::move(map), maps_, exe_}; }
  // The same error, found when the trailer of the table built from `maps` was written.
  TableTooLarge OfMaps(std::vector<std::string> maps) const { return {size_, moduleMap_, std::move(maps), exe_}; }
  // The same error, which left the executable at `exe` without a table.
  TableTooLarge ForExe(std::string exe) const { return {size_, moduleMap_, maps_, std::move(exe)}; }

  // The table's size in bytes, trailer included.
  std::uint64_t size() const { return size_; }
  // The map whose module made it too large; empty when none is named.
  const std::string& moduleMap() const { return moduleMap_; }
  // The maps of the whole table, when the trailer made it too large; empty when none are named.
  const std::vector<std::string>& maps() const { return maps_; }
  // The executable left without a table; empty when none is named.
  const std::string& exe() const { return exe_; }

 private:
  TableTooLarge(std::uint64_t size, std::string moduleMap, std::vector<std::string> maps, std::string exe);

  std::uint64_t size_;
  std::string moduleMap_;
  std::vector<std::string> maps_;
  std::string exe_;
};

class TableWriter {
 public:
  // Writes the leading filler; the first thing of every table.
  void StartTable();
  // Starts a module record: name length, name, a placeholder for the module size.
  void BeginModule(std::string_view name);
  // Starts a section. Its record is written with its first entry, so a section that gets no
  // entry leaves nothing in the table.
  void BeginSection(std::string_view fileName);
  // Adds an entry to the current section (one must have been begun); only the low 16 bits of
  // `line` are kept.
  void AddEntry(std::uint32_t line, std::uint32_t address) { AddEntries(&line, &address, 1); }
  // Adds `n` entries at once, as AddEntry one after the other would.
  void AddEntries(const std::uint32_t* lines, const std::uint32_t* addresses, std::size_t n) {
    if (n == 0) return;
    std::size_t k = 0;
    if (firstPending_) {
      ++entries_;  // counted before the first entry's record, which notes the count
      WriteFirstEntry(lines[0], addresses[0]);
      k = 1;
    }
    entries_ += n - k;
    // The state of the section in locals while the codes are written.
    std::uint32_t prevLine = prevLine_;
    std::uint32_t prevAddress = prevAddress_;
    const std::size_t start = buffer_.size();
    unsigned char* const out = buffer_.Extend((n - k) * kMaxCodeLength);
    std::size_t written = 0;
    for (; k < n; ++k) {
      // Both differences wrap modulo 65,536: a decrease becomes a large delta, and addresses
      // are compared in their low 16 bits only.
      const Delta delta{static_cast<std::uint16_t>(lines[k] - prevLine),
                        static_cast<std::uint16_t>(addresses[k] - prevAddress)};
      written += EncodeDeltaAt(delta, out + written);
      prevLine = static_cast<std::uint16_t>(lines[k]);
      prevAddress = addresses[k];
    }
    buffer_.Truncate(start + written);
    prevLine_ = static_cast<std::uint16_t>(prevLine);
    prevAddress_ = prevAddress;
  }
  // Closes the module record: fills in the section count and the module size, adds the filler.
  void EndModule();
  // Writes the trailer: total size and magic. Throws TableTooLarge when the table would not
  // fit the 32-bit size field (EndModule does too).
  void FinishTable();

  // The table's size in bytes, fillers included.
  std::uint64_t size() const { return buffer_.size() + fillerBytes_; }
  // The table in order, fillers as runs of zeros; valid until the writer changes.
  std::vector<platform::FileChunk> Chunks() const;
  // Section records and line entries written so far.
  std::size_t sections() const { return sections_; }
  std::uint64_t entries() const { return entries_; }
  // The whole table as bytes.
  std::vector<unsigned char> ToBytes() const;
  // The table's records alone, without the fillers (and the trailer, once written).
  std::span<const unsigned char> Records() const { return buffer_.bytes(); }

  // A point of the table to come back to.
  struct Mark {
    std::size_t bytes = 0;
    std::size_t fillers = 0;
    std::size_t sections = 0;
    std::uint64_t entries = 0;
  };
  Mark Position() const { return {buffer_.size(), fillers_.size(), sections_, entries_}; }
  // Drops everything written after `mark` and forgets the module under way; for undoing a
  // module that turned out unusable.
  void Rewind(Mark mark);
  // Makes room for `n` more bytes of records.
  void ReserveMore(std::size_t n) { buffer_.Reserve(buffer_.size() + n); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void WriteFirstEntry(std::uint32_t line, std::uint32_t address);
  void CloseSection();

  struct Filler {
    std::size_t at;  // position in buffer_ that the zeros precede
    std::uint64_t size;
  };
  void AddFiller(std::uint64_t size);

  TableBuffer buffer_;  // everything but the fillers
  std::vector<Filler> fillers_;
  std::uint64_t fillerBytes_ = 0;
  std::size_t moduleSizePos_ = kNone;
  std::size_t countPos_ = kNone;  // of the current section's count, once it has its first entry
  bool firstPending_ = false;
  std::array<char, kMaxNameLength> pendingName_{};
  std::size_t pendingLength_ = 0;
  std::uint16_t prevLine_ = 0;
  std::uint32_t prevAddress_ = 0;
  // The entry counts that the counts of delta codes follow from: entries after the first of a
  // section are its delta codes.
  std::uint64_t sectionFirstEntry_ = 0;  // entries_ once the section's first entry was added
  std::uint64_t moduleEntries_ = 0;      // entries_ when the module under way began
  std::size_t moduleSections_ = 0;       // sections_ when the module under way began
  std::size_t sections_ = 0;
  std::uint64_t entries_ = 0;
};

}  // namespace linetable
