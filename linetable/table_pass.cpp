// Looking up a few addresses in one pass over a module's section records (table_pass.h).
#include "linetable/table_pass.h"

#include <algorithm>

#include "linetable/table_cursor.h"
#include "platform/ascii_text.h"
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

// The walk of FindModuleRecords over the table in `fileBytes`. The chosen module's entries are
// handed to `onEntry` (with the index of their section and its name) when it is given, and only
// skipped otherwise.
template <class OnEntry>
std::optional<ModuleRecords> WalkTable(std::span<const unsigned char> fileBytes, std::string_view module,
                                       OnEntry* onEntry) {
  const auto found = FindBlock(fileBytes);
  if (!found) return std::nullopt;
  ModuleRecords result;
  const auto [block, base] = *found;
  result.block = block;
  result.blockOffset = base;
  Cursor cursor = AfterLeadingFiller(block, base);
  while (!cursor.AtEnd()) {
    // The module's name comes first: read it ahead to know whether this is the one asked for.
    Cursor peek(block, base, cursor.pos(), block.size());
    std::string name = peek.Name("module name");
    const bool chosen =
        !result.moduleIndex && (module.empty() ? result.modules.empty() : platform::AsciiIEquals(name, module));
    std::uint32_t size = 0;
    WalkModule(cursor, block, base, size, [&](Cursor& records) {
      if (chosen) {
        result.recordsBegin = records.pos();
        result.recordsEnd = records.pos() + size;
      }
      std::uint64_t deltaCodes = 0;
      std::string fileName;
      while (!records.AtEnd()) {
        std::uint32_t count = 0;
        if (chosen && onEntry != nullptr) {
          const auto section = static_cast<std::uint32_t>(result.sections);
          count = WalkSection(
              records, fileName, [&](const LineEntry& entry, std::uint32_t) { (*onEntry)(entry, section); },
              [&](const LineEntry& before, const LineEntry& last, bool lastMoved) {
                return onEntry->SkipRun(before, last, lastMoved, section);
              });
          (*onEntry)(fileName);
        } else {
          LineEntry first;
          count = ReadSectionHead(records, fileName, first);
          records.SkipCodes(count);
        }
        deltaCodes += count;
        if (chosen) {
          ++result.sections;
          result.entries += std::uint64_t{count} + 1;
        }
      }
      return deltaCodes;
    });
    if (chosen) result.moduleIndex = result.modules.size();
    result.modules.push_back(std::move(name));
  }
  return result;
}

// What a scan does with the entries of the module asked for: offers each to the best entries,
// and keeps the names of the sections.
struct ScanSink {
  BestEntries best;
  std::vector<std::string> sections;

  void operator()(const LineEntry& entry, std::uint32_t section) { best.Offer(entry, section); }
  bool SkipRun(const LineEntry& before, const LineEntry& last, bool lastMoved, std::uint32_t section) {
    return best.OfferRun(before, last, lastMoved, section);
  }
  void operator()(const std::string& fileName) { sections.push_back(fileName); }
  std::vector<std::optional<ScannedLocation>> Answers(std::span<const std::uint32_t> addresses) const {
    std::vector<std::optional<ScannedLocation>> locations;
    locations.reserve(addresses.size());
    for (const std::uint32_t address : addresses) locations.push_back(best.Answer(address, sections));
    return locations;
  }
};

// The addresses sorted, each once.
std::vector<std::uint32_t> SortedOnce(std::span<const std::uint32_t> addresses) {
  std::vector<std::uint32_t> asked(addresses.begin(), addresses.end());
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  return asked;
}

}  // namespace

std::optional<ModuleRecords> FindModuleRecords(std::span<const unsigned char> fileBytes, std::string_view module) {
  return WalkTable<ScanSink>(fileBytes, module, nullptr);
}

std::vector<std::optional<ScannedLocation>> ScanModule(const ModuleRecords& records,
                                                       std::span<const std::uint32_t> addresses) {
  if (!records.moduleIndex) return {};
  ScanSink sink{BestEntries(SortedOnce(addresses)), {}};
  Cursor cursor(records.block, records.blockOffset, records.recordsBegin, records.recordsEnd);
  std::string fileName;
  while (!cursor.AtEnd()) {
    const auto section = static_cast<std::uint32_t>(sink.sections.size());
    WalkSection(
        cursor, fileName, [&](const LineEntry& entry, std::uint32_t) { sink(entry, section); },
        [&](const LineEntry& before, const LineEntry& last, bool lastMoved) {
          return sink.SkipRun(before, last, lastMoved, section);
        });
    sink(fileName);
  }
  return sink.Answers(addresses);
}

std::optional<ScanResult> ScanResolve(std::span<const unsigned char> fileBytes, std::string_view module,
                                      std::span<const std::uint32_t> addresses) {
  // One walk that finds the module and scans it on the way, for the one-off lookup.
  ScanSink sink{BestEntries(SortedOnce(addresses)), {}};
  std::optional<ModuleRecords> records = WalkTable(fileBytes, module, &sink);
  if (!records) return std::nullopt;
  ScanResult result;
  if (records->moduleIndex) result.locations = sink.Answers(addresses);
  result.modules = std::move(records->modules);
  result.moduleIndex = records->moduleIndex;
  return result;
}

std::optional<ScanResult> ScanResolveFile(const std::string& path, std::string_view module,
                                          std::span<const std::uint32_t> addresses) {
  const platform::MappedFile file = platform::MappedFile::Map(path);
  return NamingFile(path, [&] { return ScanResolve(file.bytes(), module, addresses); });
}

}  // namespace linetable
