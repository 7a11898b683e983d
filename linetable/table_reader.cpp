// Reads a line table back from the end of a file. Every field is read through a cursor that
// stays inside the bytes it was given; every length and count is checked against the bytes
// that remain before it is used, and a damaged table is reported with the file offset of the
// field that does not fit.
#include <algorithm>
#include <limits>
#include <string>

#include "linetable/delta_code.h"
#include "linetable/line_scan.h"
#include "linetable/line_table.h"
#include "platform/ascii_text.h"
#include "platform/byte_order.h"
#include "platform/mapped_file.h"

namespace linetable {

namespace {

constexpr std::size_t kTrailerSize = 8;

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
    if (!DecodeDelta(block_, pos_, delta)) {
      Fail(pos_, "delta code " + std::to_string(index + 1) + " of " + std::to_string(count) +
                     " runs past the end of the module's section records");
    }
    return delta;
  }

  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    throw TableError(base_ + at, base_, what);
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

// Reads one section record, handing each of its entries in order to `onEntry`; returns the
// number of its delta codes.
template <class OnEntry>
std::uint32_t WalkSection(Cursor& records, std::string& fileName, OnEntry onEntry) {
  fileName = records.Name("section name");
  LineEntry entry;
  entry.line = records.U16("first line number");
  entry.address = records.U32("first address");
  const std::size_t countAt = records.pos();
  const std::uint32_t count = records.U32("delta code count");
  // Every code takes at least one byte.
  if (count > records.left()) {
    records.Fail(countAt, "count of " + std::to_string(count) + " delta codes, but only " +
                              std::to_string(records.left()) + " bytes of section records remain");
  }
  onEntry(entry, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Delta delta = records.Code(i, count);
    entry.line = static_cast<std::uint16_t>(entry.line + delta.line);
    entry.address += delta.address;
    onEntry(entry, count);
  }
  return count;
}

SectionRecord ReadSection(Cursor& records, std::uint64_t& deltaCodes) {
  SectionRecord section;
  section.offset = records.pos();
  deltaCodes += WalkSection(records, section.fileName, [&](const LineEntry& entry, std::uint32_t count) {
    if (section.entries.empty()) section.entries.reserve(std::size_t{count} + 1);
    section.entries.push_back(entry);
  });
  return section;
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

ModuleRecord ReadModule(Cursor& table, std::span<const unsigned char> block, std::uint64_t base) {
  ModuleRecord module;
  module.offset = table.pos();
  module.name = WalkModule(table, block, base, module.size, [&](Cursor& records) {
    std::uint64_t deltaCodes = 0;
    while (!records.AtEnd()) module.sections.push_back(ReadSection(records, deltaCodes));
    return deltaCodes;
  });
  return module;
}

// Decodes `block` (the table without its trailer) that starts at file offset `base`.
LineTable DecodeBlock(std::span<const unsigned char> block, std::uint64_t base) {
  LineTable table;
  table.blockOffset = base;
  table.totalSize = static_cast<std::uint32_t>(block.size());
  Cursor cursor(block, base, 0, block.size());
  if (block.size() < kLeadingFillerSize) {
    cursor.Fail(block.size(), "total size of " + std::to_string(block.size()) +
                                  " bytes, smaller than the leading filler of " +
                                  std::to_string(kLeadingFillerSize) + " bytes");
  }
  cursor.Skip(kLeadingFillerSize, "leading filler");
  while (!cursor.AtEnd()) table.modules.push_back(ReadModule(cursor, block, base));
  return table;
}

// The total size S from a trailer at file offset `trailerAt`, checked against what precedes it.
std::uint32_t TotalSize(const unsigned char* trailer, std::uint64_t trailerAt) {
  const std::uint32_t totalSize = platform::LoadLittleEndian32(trailer);
  if (totalSize > trailerAt) {
    // No block starts anywhere, so there is no table offset to give.
    throw TableError(trailerAt, std::numeric_limits<std::uint64_t>::max(),
                     "total size of " + std::to_string(totalSize) + " bytes, but only " +
                         std::to_string(trailerAt) + " bytes precede the trailer");
  }
  return totalSize;
}


// The table block at the end of `fileBytes` and its file offset; nullopt without the magic.
std::optional<std::pair<std::span<const unsigned char>, std::uint64_t>> FindBlock(std::span<const unsigned char> fileBytes) {
  if (fileBytes.size() < kTrailerSize) return std::nullopt;
  const std::size_t trailerAt = fileBytes.size() - kTrailerSize;
  if (platform::LoadLittleEndian32(fileBytes.data() + trailerAt + 4) != kMagic) return std::nullopt;
  const std::uint32_t totalSize = TotalSize(fileBytes.data() + trailerAt, trailerAt);
  const std::size_t blockAt = trailerAt - totalSize;
  return std::pair{fileBytes.subspan(blockAt, totalSize), std::uint64_t{blockAt}};
}

// The best entry so far for each of the addresses asked, sorted and each once.
class BestEntries {
 public:
  explicit BestEntries(std::vector<std::uint32_t> asked) : asked_(std::move(asked)), best_(asked_.size()) {}

  void Offer(const LineEntry& entry, std::uint32_t section) {
    // Only the first address at or above the entry's needs it: the others above that one take
    // it from there in Answer, where each is answered with the best of all below it.
    const auto at = std::lower_bound(asked_.begin(), asked_.end(), entry.address);
    if (at == asked_.end()) return;
    Best& best = best_[static_cast<std::size_t>(at - asked_.begin())];
    if (!best.found || entry.address > best.entry.address) best = {true, entry, section};
  }

  // The answer for `address`, one of those asked.
  std::optional<ScannedLocation> Answer(std::uint32_t address, const std::vector<std::string>& sections) const {
    const auto end = std::upper_bound(asked_.begin(), asked_.end(), address) - asked_.begin();
    // Each slot holds entries above the addresses of the slots before it: the last found wins.
    for (auto i = end; i-- > 0;) {
      const Best& best = best_[static_cast<std::size_t>(i)];
      if (best.found) return ScannedLocation{sections[best.section], best.entry.line, best.entry.address};
    }
    return std::nullopt;
  }

 private:
  struct Best {
    bool found = false;
    LineEntry entry;
    std::uint32_t section = 0;
  };
  std::vector<std::uint32_t> asked_;
  std::vector<Best> best_;
};

}  // namespace

std::optional<LineTable> DecodeLineTable(std::span<const unsigned char> fileBytes) {
  const auto block = FindBlock(fileBytes);
  if (!block) return std::nullopt;
  return DecodeBlock(block->first, block->second);
}

std::optional<ScanResult> ScanResolve(std::span<const unsigned char> fileBytes, std::string_view module,
                                      std::span<const std::uint32_t> addresses) {
  const auto found = FindBlock(fileBytes);
  if (!found) return std::nullopt;
  const auto [block, base] = *found;
  std::vector<std::uint32_t> asked(addresses.begin(), addresses.end());
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  BestEntries best(std::move(asked));
  std::vector<std::string> sections;  // of the module asked for

  ScanResult result;
  Cursor cursor(block, base, 0, block.size());
  if (block.size() < kLeadingFillerSize) {
    // The same account of it as DecodeBlock gives.
    DecodeBlock(block, base);
  }
  cursor.Skip(kLeadingFillerSize, "leading filler");
  while (!cursor.AtEnd()) {
    const std::size_t at = cursor.pos();
    // The module's name comes first: read it ahead to know whether this is the one asked for.
    Cursor peek(block, base, at, block.size());
    const std::string name = peek.Name("module name");
    const bool chosen = !result.moduleIndex && (module.empty() ? result.modules.empty() : platform::AsciiIEquals(name, module));
    std::uint32_t size = 0;
    WalkModule(cursor, block, base, size, [&](Cursor& records) {
      std::uint64_t deltaCodes = 0;
      std::string fileName;
      while (!records.AtEnd()) {
        const auto section = static_cast<std::uint32_t>(sections.size());
        if (chosen) {
          deltaCodes += WalkSection(records, fileName, [&](const LineEntry& entry, std::uint32_t) { best.Offer(entry, section); });
          sections.push_back(fileName);
        } else {
          deltaCodes += WalkSection(records, fileName, [](const LineEntry&, std::uint32_t) {});
        }
      }
      return deltaCodes;
    });
    if (chosen) result.moduleIndex = result.modules.size();
    result.modules.push_back(name);
  }
  if (result.moduleIndex) {
    for (const std::uint32_t address : addresses) result.locations.push_back(best.Answer(address, sections));
  }
  return result;
}

std::optional<ScanResult> ScanResolveFile(const std::string& path, std::string_view module,
                                          std::span<const std::uint32_t> addresses) {
  const platform::MappedFile file = platform::MappedFile::Map(path);
  return ScanResolve(file.bytes(), module, addresses);
}

std::optional<LineTable> ReadLineTable(const std::string& path) {
  const platform::MappedFile file = platform::MappedFile::Map(path);
  return DecodeLineTable(file.bytes());
}

std::uint64_t EntryCount(const ModuleRecord& module) {
  std::uint64_t entries = 0;
  for (const SectionRecord& section : module.sections) entries += section.entries.size();
  return entries;
}

std::uint64_t EntryCount(const LineTable& table) {
  std::uint64_t entries = 0;
  for (const ModuleRecord& module : table.modules) entries += EntryCount(module);
  return entries;
}

}  // namespace linetable
