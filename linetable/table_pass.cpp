// Looking up a few addresses in one pass over a module's section records (table_pass.h).
#include "linetable/table_pass.h"

#include <algorithm>

#include "linetable/table_cursor.h"
#include "platform/text/ascii_text.h"
#include "platform/files/mapped_file.h"

namespace linetable {

namespace {

// The best entry so far for each of the addresses asked, sorted and each once.
class BestEntries {
 public:
  explicit BestEntries(std::vector<std::uint32_t> asked) : asked_(std::move(asked)), best_(asked_.size()) {}

  void Offer(const LineEntry& entry, std::uint32_t section) {
    // Only the first address at or above the entry's needs it: the others above that one take
    // it from there in Answer, where each is answered with the best of all below it.
    if (entry.address < slotLow_ || entry.address > slotHigh_) Reslot(entry.address);
    if (slot_ == asked_.size()) return;
    Best& best = best_[slot_];
    if (!best.found || entry.address > best.entry.address) best = {true, entry, section};
  }

  // Takes a run of entries in address order, from just after `before` to `last`, at once when
  // they all belong to the slot of `before` (the slot of the last entry offered, which `before`
  // was): then `last`, the greatest, is the only one that can be best, and the first of its
  // address when `lastMoved`. Returns whether it did.
  bool OfferRun(const LineEntry& before, const LineEntry& last, bool lastMoved, std::uint32_t section) {
    if (!lastMoved || last.address < before.address || last.address > slotHigh_) {
      return false;
    }
    Offer(last, section);
    return true;
  }

  // The answers for every address of `addresses`, of which `slots[i]` is the slot of the i-th,
  // in one sweep over the slots: each is answered with the best of all below it.
  std::vector<std::optional<ScannedLocation>> Answers(std::span<const std::uint32_t> addresses,
                                                      const std::vector<std::uint32_t>& slots,
                                                      const std::vector<std::string>& sections) const {
    std::vector<const Best*> below(best_.size());
    const Best* last = nullptr;
    for (std::size_t i = 0; i < best_.size(); ++i) {
      if (best_[i].found) last = &best_[i];
      below[i] = last;
    }
    std::vector<std::optional<ScannedLocation>> locations(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      if (const Best* best = below[slots[i]]) locations[i] = ScannedLocation{sections[best->section], best->entry.line, best->entry.address};
    }
    return locations;
  }

 private:
  struct Best {
    bool found = false;
    LineEntry entry;
    std::uint32_t section = 0;
  };

  // Moves to the slot of `address`: the first whose address is at or above it (asked_.size()
  // when none is). Entries mostly come in address order, so they mostly stay in the slot of the
  // one before (the test in Offer) or move to the next.
  void Reslot(std::uint32_t address) {
    const auto above = [&](std::size_t slot) { return slot == 0 ? std::uint64_t{0} : std::uint64_t{asked_[slot - 1]} + 1; };
    const auto upTo = [&](std::size_t slot) { return slot == asked_.size() ? std::uint64_t{UINT32_MAX} : asked_[slot]; };
    if (slot_ < asked_.size() && address >= above(slot_ + 1) && address <= upTo(slot_ + 1)) {
      ++slot_;
    } else {
      slot_ = static_cast<std::size_t>(std::lower_bound(asked_.begin(), asked_.end(), address) - asked_.begin());
    }
    slotLow_ = above(slot_);
    slotHigh_ = upTo(slot_);
  }

  std::vector<std::uint32_t> asked_;
  std::vector<Best> best_;
  // The slot the last entry went to, and the addresses that belong to it.
  std::size_t slot_ = 0;
  std::uint64_t slotLow_ = 1;  // none, until the first entry finds its slot
  std::uint64_t slotHigh_ = 0;
};

// What a scan does with the entries of the module asked for: offers each to the best entries,
// and keeps the names of the sections.
struct ScanSink {
  BestEntries best;
  std::vector<std::string> sections;
};

// A section's addresses only grow, as each code adds to the last, unless their sum passes 2^32
// and wraps round. Where it cannot, entries above the highest address asked can be no answer,
// and neither can any after them.
bool Ascending(std::uint32_t firstAddress, std::uint32_t codes) {
  return std::uint64_t{firstAddress} + std::uint64_t{codes} * 0xFFFF <= UINT32_MAX;
}

// Reads one section record, offering its entries up to `highest`, the highest address asked; the
// section, or its rest, above it is skipped by its codes' lengths. Returns its head.
// Adds the bytes of the codes it decoded to `decoded`.
SectionDirectory::Section PassSection(Cursor& records, std::string& fileName, std::uint32_t highest,
                                      std::uint32_t section, BestEntries& best, std::uint64_t& decoded) {
  LineEntry entry;
  const std::size_t at = records.pos();
  const std::uint32_t count = ReadSectionHead(records, fileName, entry);
  const SectionDirectory::Section head{at, entry.address, count};
  const bool ascending = Ascending(entry.address, count);
  if (ascending && entry.address > highest) {
    records.SkipCodes(count);
    return head;
  }
  const std::size_t codesAt = records.pos();

  best.Offer(entry, section);
  for (std::uint32_t i = 0; i < count;) {
    if (ascending && entry.address > highest) {
      decoded += records.pos() - codesAt;
      records.SkipCodes(count, i);
      return head;
    }
    const std::span<const unsigned char> shorts = records.TakeShortCodes(count - i);
    if (!shorts.empty()) {
      const LineEntry last = AfterShortCodes(entry, shorts);
      if (best.OfferRun(entry, last, (shorts.back() & 0x3F) != 0, section)) {
        entry = last;
      } else {
        for (const unsigned char code : shorts) {
          entry.line = static_cast<std::uint16_t>(entry.line + (code >> 6));
          entry.address += code & 0x3F;
          best.Offer(entry, section);
        }
      }
      i += static_cast<std::uint32_t>(shorts.size());
      if (shorts.size() == 8) continue;
    }
    if (i == count) break;
    const Delta delta = records.Code(i, count);
    entry.line = static_cast<std::uint16_t>(entry.line + delta.line);
    entry.address += delta.address;
    best.Offer(entry, section);
    ++i;
  }
  decoded += records.pos() - codesAt;
  return head;
}

// The addresses sorted, each once; and into `slots`, the place of each address among them.
std::vector<std::uint32_t> SortedOnce(std::span<const std::uint32_t> addresses, std::vector<std::uint32_t>& slots) {
  // Each address above its position: one sort gives both.
  std::vector<std::uint64_t> keys(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) keys[i] = std::uint64_t{addresses[i]} << 32 | i;
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> asked;
  slots.resize(addresses.size());
  for (const std::uint64_t key : keys) {
    const auto address = static_cast<std::uint32_t>(key >> 32);
    if (asked.empty() || asked.back() != address) asked.push_back(address);
    slots[static_cast<std::uint32_t>(key)] = static_cast<std::uint32_t>(asked.size() - 1);
  }
  return asked;
}

}  // namespace

namespace {

// The first module whose name `chosen` takes (it is told whether the module is the first), as
// FindModuleRecords says; every module's name when none is taken.
template <class Chosen>
std::optional<ModuleRecords> FindModuleWhere(std::span<const unsigned char> fileBytes, const Chosen& isChosen) {
  const auto found = FindBlock(fileBytes);
  if (!found) return std::nullopt;
  ModuleRecords result;
  const std::span<const unsigned char> block = found->block;
  const std::uint64_t base = found->offset;
  result.block = block;
  result.blockOffset = base;
  result.followedBy = found->followedBy;
  Cursor cursor = AfterLeadingFiller(block, base);
  while (!cursor.AtEnd()) {
    // The module's name comes first: read it ahead to know whether this is the one asked for.
    Cursor peek(block, base, cursor.pos(), block.size());
    std::string name = peek.Name("module name");
    const bool chosen = isChosen(name, result.modules.empty());
    result.modules.push_back(std::move(name));
    if (chosen) {
      result.moduleIndex = result.modules.size() - 1;
      // Its head only: its records are for the pass or the index to read.
      cursor.Name("module name");
      const std::size_t sizeAt = cursor.pos();
      const std::uint32_t size = cursor.U32("module size");
      if (size > cursor.left()) {
        cursor.Fail(sizeAt, "module size of " + std::to_string(size) + " bytes, but only " +
                                std::to_string(cursor.left()) + " bytes remain before the trailer");
      }
      result.recordsBegin = cursor.pos();
      result.recordsEnd = cursor.pos() + size;
      return result;
    }
    std::uint32_t size = 0;
    WalkModule(cursor, block, base, size, [&](Cursor& records) {
      std::uint64_t deltaCodes = 0;
      std::string fileName;
      LineEntry first;
      while (!records.AtEnd()) {
        const std::uint32_t count = ReadSectionHead(records, fileName, first);
        records.SkipCodes(count);
        deltaCodes += count;
      }
      return deltaCodes;
    });
  }
  return result;
}

}  // namespace

std::optional<ModuleRecords> FindModuleRecords(std::span<const unsigned char> fileBytes, std::string_view module) {
  return FindModuleWhere(fileBytes, [module](std::string_view name, bool first) {
    return module.empty() ? first : platform::AsciiIEquals(name, module);
  });
}

std::optional<ModuleRecords> FindModuleRecordsAt(std::span<const unsigned char> fileBytes, std::size_t index) {
  std::size_t seen = 0;
  return FindModuleWhere(fileBytes, [&](std::string_view, bool) { return seen++ == index; });
}

std::optional<std::vector<std::string>> ModuleNames(std::span<const unsigned char> fileBytes) {
  std::optional<ModuleRecords> records = FindModuleWhere(fileBytes, [](std::string_view, bool) { return false; });
  if (!records) return std::nullopt;
  return std::move(records->modules);
}

std::vector<std::optional<ScannedLocation>> ScanModule(const ModuleRecords& records,
                                                       std::span<const std::uint32_t> addresses,
                                                       SectionDirectory* directory) {
  if (!records.moduleIndex) return {};
  std::vector<std::uint32_t> slots;
  BestEntries best(SortedOnce(addresses, slots));
  const std::uint32_t highest = addresses.empty() ? 0 : *std::max_element(addresses.begin(), addresses.end());
  std::string fileName;
  if (directory != nullptr && directory->complete) {
    // The records were read whole before: only the sections that can hold an answer are read.
    for (std::uint32_t s = 0; s < directory->sections.size(); ++s) {
      const SectionDirectory::Section& section = directory->sections[s];
      if (section.firstAddress > highest && Ascending(section.firstAddress, section.codes)) continue;
      Cursor cursor(records.block, records.blockOffset, section.at, records.recordsEnd);
      PassSection(cursor, fileName, highest, s, best, directory->decodedBytes);
    }
    return best.Answers(addresses, slots, directory->names);
  }
  ScanSink sink{std::move(best), {}};
  SectionDirectory learnt;
  learnt.decodedBytes = directory != nullptr ? directory->decodedBytes : 0;
  Cursor cursor(records.block, records.blockOffset, records.recordsBegin, records.recordsEnd);
  while (!cursor.AtEnd()) {
    learnt.sections.push_back(PassSection(cursor, fileName, highest, static_cast<std::uint32_t>(sink.sections.size()),
                                          sink.best, learnt.decodedBytes));
    sink.sections.push_back(fileName);
  }
  std::vector<std::optional<ScannedLocation>> locations = sink.best.Answers(addresses, slots, sink.sections);
  if (directory != nullptr) {
    learnt.names = std::move(sink.sections);
    learnt.complete = true;
    *directory = std::move(learnt);
  }
  return locations;
}

ScanResult ScanFound(ModuleRecords records, std::span<const std::uint32_t> addresses) {
  ScanResult result;
  if (records.moduleIndex) result.locations = ScanModule(records, addresses);
  result.modules = std::move(records.modules);
  result.moduleIndex = records.moduleIndex;
  result.followedBy = records.followedBy;
  return result;
}

std::optional<ScanResult> ScanResolve(std::span<const unsigned char> fileBytes, std::string_view module,
                                      std::span<const std::uint32_t> addresses) {
  std::optional<ModuleRecords> records = FindModuleRecords(fileBytes, module);
  if (!records) return std::nullopt;
  return ScanFound(std::move(*records), addresses);
}

std::optional<ScanResult> ScanResolveFile(const std::string& path, std::string_view module,
                                          std::span<const std::uint32_t> addresses) {
  const platform::MappedFile file = platform::MappedFile::Map(path);
  return NamingFile(path, [&] { return ScanResolve(file.bytes(), module, addresses); });
}

}  // namespace linetable
