// Lays out a line table in memory: the leading filler, one module record per module with its
// section records and filler, and the trailer. The map reader drives it entry by entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "linetable/table_buffer.h"

namespace linetable {

// The longest name a length byte can announce; longer names are cut to this many bytes.
inline constexpr std::size_t kMaxNameLength = 255;

// The first `kMaxNameLength` bytes of `name`, so that the length byte and the bytes after it agree.
inline std::string_view FitNameLength(std::string_view name) {
  return name.substr(0, kMaxNameLength);
}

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
  void AddEntry(std::uint32_t line, std::uint32_t address) {
    if (firstPending_) {
      WriteFirstEntry(line, address);
      return;
    }
    ++count_;
    ++deltaCodes_;
    WriteDelta(line, address);
  }
  // Closes the module record: fills in the section count and the module size, adds the filler.
  void EndModule();
  // Writes the trailer: total size and magic. Throws platform::Error when the table would not
  // fit the 32-bit size field.
  void FinishTable();

  std::size_t size() const { return buffer_.size(); }
  std::span<const unsigned char> bytes() const { return buffer_.bytes(); }
  // Drops everything from `size` on and forgets the module under way; for undoing a module
  // that turned out unusable.
  void Truncate(std::size_t size);
  // Makes room for `n` more bytes.
  void ReserveMore(std::size_t n) { buffer_.Reserve(buffer_.size() + n); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void WriteFirstEntry(std::uint32_t line, std::uint32_t address);
  void WriteDelta(std::uint32_t line, std::uint32_t address);
  void CloseSection();

  TableBuffer buffer_;
  std::size_t moduleSizePos_ = kNone;
  std::size_t countPos_ = kNone;  // of the current section's count, once it has its first entry
  bool firstPending_ = false;
  std::array<char, kMaxNameLength> pendingName_{};
  std::size_t pendingLength_ = 0;
  std::uint16_t prevLine_ = 0;
  std::uint32_t prevAddress_ = 0;
  std::uint32_t count_ = 0;
  std::uint64_t deltaCodes_ = 0;  // D of the module under way
};

}  // namespace linetable
