#include "linetable/line_index.h"

#include <algorithm>
#include <new>

#include "linetable/table_cursor.h"
#include "platform/text/ascii_text.h"
#include "platform/errors.h"

namespace linetable {

namespace {

// A block for `count` items of the trivial type T, left unfilled: every item is written once
// before it is read, so zeroing them first would only cost a pass.
template <class T>
T* AllocateArray(std::unique_ptr<char, platform::FileBytesRelease>& owner, std::size_t count) {
  const std::size_t size = std::max<std::size_t>(1, count) * sizeof(T);
  char* bytes = platform::AllocateFileBytes(size);
  if (bytes == nullptr) throw std::bad_alloc();
  owner = std::unique_ptr<char, platform::FileBytesRelease>(bytes, platform::FileBytesRelease{size});
  return reinterpret_cast<T*>(bytes);
}

}  // namespace

const ModuleRecord* FindModule(const LineTable& table, std::string_view name) {
  if (table.modules.empty()) return nullptr;
  if (name.empty()) return &table.modules.front();
  for (const ModuleRecord& module : table.modules) {
    if (platform::AsciiIEquals(module.name, name)) return &module;
  }
  return nullptr;
}

// Takes the entries in table order into the index's arrays, then puts them in address order.
class ModuleIndex::Builder {
 public:
  // `entries` is at least the number of entries that Add will be given: the block is reserved
  // for that many, and only the part written is ever touched.
  Builder(ModuleIndex& index, std::uint64_t entries) : index_(index), capacity_(entries) {
    if (entries > UINT32_MAX) throw platform::Error("module " + std::string(index.moduleName_) + " has too many entries to index");
    index.entries_ = AllocateArray<Entry>(index.entryBlock_, static_cast<std::size_t>(entries));
  }

  void Add(const LineEntry& entry, std::uint32_t section) {
    if (index_.count_ == capacity_) throw platform::Error("module " + std::string(index_.moduleName_) + ": more entries than counted");
    // An entry of the address of the one just before it is never the first of its address in
    // table order, whatever the order: it is left out at once.
    if (index_.count_ != 0 && entry.address == last_) return;
    index_.entries_[index_.count_] = {entry.address, entry.line, static_cast<std::uint16_t>(section)};
    // The high halves are kept from the first section that needs one on (nearly no module has
    // that many), the entries before it having zero there.
    if (section > 0xFFFF && index_.sectionHigh_.empty()) index_.sectionHigh_.resize(index_.count_);
    if (!index_.sectionHigh_.empty()) index_.sectionHigh_.push_back(static_cast<std::uint16_t>(section >> 16));
    inOrder_ = inOrder_ && entry.address >= last_;
    last_ = entry.address;
    ++index_.count_;
  }

  void Finish() {
    // In order, the entries are ascending and each address once already (as linkers write most
    // tables); otherwise they are sorted.
    if (!inOrder_) SortKeepingFirstOfEachAddress();
    MakeBuckets();
  }

 private:
  // Each entry as its address above its position in table order: sorting the keys puts equal
  // addresses in table order, so the first of each run is the one the rule picks.
  void SortKeepingFirstOfEachAddress() {
    std::vector<std::uint64_t> keys(index_.count_);
    for (std::size_t i = 0; i < index_.count_; ++i) keys[i] = std::uint64_t{index_.entries_[i].address} << 32 | i;
    std::sort(keys.begin(), keys.end());
    std::unique_ptr<char, platform::FileBytesRelease> block;
    Entry* sorted = AllocateArray<Entry>(block, index_.count_);
    std::vector<std::uint16_t> high(index_.sectionHigh_.empty() ? 0 : index_.count_);
    std::size_t kept = 0;
    for (const std::uint64_t key : keys) {
      const auto from = static_cast<std::uint32_t>(key);
      if (kept != 0 && sorted[kept - 1].address == index_.entries_[from].address) continue;
      if (!high.empty()) high[kept] = index_.sectionHigh_[from];
      sorted[kept++] = index_.entries_[from];
    }
    index_.entryBlock_ = std::move(block);
    index_.entries_ = sorted;
    index_.sectionHigh_ = std::move(high);
    index_.count_ = kept;
  }

  void MakeBuckets() {
    const std::size_t count = index_.count_;
    if (count == 0) return;
    const Entry* entries = index_.entries_;
    const std::uint64_t span = entries[count - 1].address - entries[0].address;
    const std::uint64_t wanted = std::max<std::uint64_t>(1, count / 2);
    unsigned shift = 0;
    while ((span >> shift) + 1 > wanted) ++shift;
    index_.shift_ = shift;
    const std::size_t buckets = static_cast<std::size_t>(span >> shift) + 1;
    index_.buckets_ = buckets;
    std::uint32_t* starts = AllocateArray<std::uint32_t>(index_.bucketBlock_, buckets + 1);
    index_.bucketStarts_ = starts;
    // Each bucket starts at the first entry of its own or a later bucket.
    std::size_t next = 0;  // the first bucket whose start is not yet written
    for (std::size_t at = 0; at < count; ++at) {
      const auto bucket = static_cast<std::size_t>(std::uint64_t{entries[at].address - entries[0].address} >> shift);
      while (next <= bucket) starts[next++] = static_cast<std::uint32_t>(at);
    }
    while (next <= buckets) starts[next++] = static_cast<std::uint32_t>(count);
  }

  ModuleIndex& index_;
  std::uint64_t capacity_;
  bool inOrder_ = true;
  std::uint32_t last_ = 0;
};

ModuleIndex::ModuleIndex(const ModuleRecord& module) : moduleName_(module.name) {
  Builder builder(*this, EntryCount(module));
  fileNames_.reserve(module.sections.size());
  for (std::size_t s = 0; s < module.sections.size(); ++s) {
    fileNames_.push_back(module.sections[s].fileName);
    for (const LineEntry& entry : module.sections[s].entries) builder.Add(entry, static_cast<std::uint32_t>(s));
  }
  builder.Finish();
}

ModuleIndex::ModuleIndex(const ModuleRecords& records) : moduleName_(records.modules.at(records.moduleIndex.value())) {
  // Every entry takes at least a byte of the records (a code, or the first one's head): their
  // size bounds the count without a walk to count them.
  Builder builder(*this, records.recordsEnd - records.recordsBegin);
  Cursor cursor(records.block, records.blockOffset, records.recordsBegin, records.recordsEnd);
  std::string fileName;
  while (!cursor.AtEnd()) {
    const auto section = static_cast<std::uint32_t>(ownNames_.size());
    WalkSection(cursor, fileName, [&](const LineEntry& entry, std::uint32_t) { builder.Add(entry, section); });
    ownNames_.push_back(fileName);
  }
  builder.Finish();
  // Views only once the vector holds every name, so that no growth moves them.
  ownNames_.emplace_back(moduleName_);
  fileNames_.assign(ownNames_.begin(), ownNames_.end() - 1);
  moduleName_ = ownNames_.back();
}

std::optional<Location> ModuleIndex::Resolve(std::uint32_t address) const {
  if (count_ == 0 || address < entries_[0].address) return std::nullopt;  // below the first entry
  const std::uint64_t bucket = std::uint64_t{address - entries_[0].address} >> shift_;
  std::size_t at = count_ - 1;  // above the last bucket: the last entry
  if (bucket < buckets_) {
    // Every entry before the bucket lies below the address and every one after it above, so
    // the answer is the last of the bucket's entries not above it, or the one before the bucket.
    const Entry* first = entries_ + bucketStarts_[bucket];
    const Entry* last = entries_ + bucketStarts_[bucket + 1];
    const Entry* above = first;
    if (last - first <= 8) {
      while (above != last && above->address <= address) ++above;
    } else {
      above = std::upper_bound(first, last, address, [](std::uint32_t a, const Entry& e) { return a < e.address; });
    }
    at = static_cast<std::size_t>(above - entries_) - 1;
  }
  const Entry& entry = entries_[at];
  return Location{moduleName_, fileNames_[SectionOf(at)], entry.line, entry.address};
}

std::optional<Location> Resolve(const LineTable& table, std::uint32_t address, std::string_view module) {
  const ModuleRecord* chosen = FindModule(table, module);
  if (chosen == nullptr) return std::nullopt;
  return ModuleIndex(*chosen).Resolve(address);
}

}  // namespace linetable
