/*
 * Collects records in one growing buffer and keeps each run of zero filler beside it as a position
 * and a length, so that Chunks can weave the two together in order. StartTable comes first, then
 * BeginModule, BeginSection with its entries, and EndModule for each module, then FinishTable.
 * Sizes and counts not yet known go in as zero and are patched when their module or section
 * closes.
 */
#include "linetable/table_writer.h"

#include <cstring>
#include <limits>
#include <string>

#include "linetable/line_table.h"
#include "platform/errors.h"

namespace linetable {

namespace {
constexpr std::uint64_t kMaxTableSize = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void TooLarge(std::uint64_t size) { throw TableTooLarge(size); }

std::string TooLargeMessage(std::uint64_t size, const std::string& moduleMap, const std::vector<std::string>& maps,
                            const std::string& exe) {
  std::string message = exe.empty() ? "" : exe + ": no line table appended: ";
  message += "a line table of " + std::to_string(size) + " bytes does not fit its 32-bit size field";
  if (!moduleMap.empty()) message += " after the module of " + moduleMap;
  if (!maps.empty()) {
    message += " (maps ";
    for (std::size_t i = 0; i < maps.size(); ++i) message += (i ? ", " : "") + maps[i];
    message += ")";
  }
  return message;
}
}  // namespace

// The base is initialised before the members, so the message is built while the arguments still
// hold their text; the moves follow.
TableTooLarge::TableTooLarge(std::uint64_t size, std::string moduleMap, std::vector<std::string> maps, std::string exe)
    : platform::Error(TooLargeMessage(size, moduleMap, maps, exe)),
      size_(size),
      moduleMap_(std::move(moduleMap)),
      maps_(std::move(maps)),
      exe_(std::move(exe)) {}

void TableWriter::StartTable() { AddFiller(kLeadingFillerSize); }

void TableWriter::AddFiller(std::uint64_t size) {
  if (size == 0) return;
  fillers_.push_back({buffer_.size(), size});
  fillerBytes_ += size;
}

void TableWriter::BeginModule(std::string_view name) {
  name = FitNameLength(name);
  buffer_.PutU8(static_cast<std::uint8_t>(name.size()));
  buffer_.PutBytes(name.data(), name.size());
  moduleSizePos_ = buffer_.size();
  buffer_.PutU32(0);
  countPos_ = kNone;
  firstPending_ = false;
  prevLine_ = 0;
  prevAddress_ = 0;
  // Running totals at the module's start, which EndModule subtracts to get this module's own
  // counts.
  moduleEntries_ = entries_;
  moduleSections_ = sections_;
}

// The name is copied, so the caller's view may go away before the first entry arrives.
// CloseSection has to run first, because it clears firstPending_.
void TableWriter::BeginSection(std::string_view fileName) {
  CloseSection();
  fileName = FitNameLength(fileName);
  std::memcpy(pendingName_.data(), fileName.data(), fileName.size());
  pendingLength_ = fileName.size();
  firstPending_ = true;
}

void TableWriter::WriteFirstEntry(std::uint32_t line, std::uint32_t address) {
  buffer_.PutU8(static_cast<std::uint8_t>(pendingLength_));
  buffer_.PutBytes(pendingName_.data(), pendingLength_);
  buffer_.PutU16(static_cast<std::uint16_t>(line));
  buffer_.PutU32(address);
  countPos_ = buffer_.size();
  buffer_.PutU32(0);
  firstPending_ = false;
  ++sections_;
  // AddEntries has already counted this entry, so the difference taken in CloseSection covers
  // delta codes only: with 11 noted here and 13 at the close, the count is 2.
  sectionFirstEntry_ = entries_;
  prevLine_ = static_cast<std::uint16_t>(line);
  prevAddress_ = address;
}

void TableWriter::CloseSection() {
  if (countPos_ != kNone) buffer_.PatchU32(countPos_, static_cast<std::uint32_t>(entries_ - sectionFirstEntry_));
  countPos_ = kNone;
  firstPending_ = false;
}

void TableWriter::EndModule() {
  CloseSection();
  // The 4 bytes of the size field itself are not part of the size: a field at 10 and a buffer
  // ending at 50 give 36.
  const std::uint64_t moduleSize = buffer_.size() - moduleSizePos_ - 4;
  // Each section's first entry is stored in full and takes no delta code. Two sections with 3 and
  // 1 entries make 4 - 2 = 2 codes.
  const std::uint64_t deltaCodes = (entries_ - moduleEntries_) - (sections_ - moduleSections_);
  const std::uint64_t filler = deltaCodes * kFillerPerDeltaCode;
  // The whole table must stay addressable by S.
  if (moduleSize > kMaxTableSize || filler > kMaxTableSize || size() + filler > kMaxTableSize - 8) {
    TooLarge(size() + filler + 8);
  }
  buffer_.PatchU32(moduleSizePos_, static_cast<std::uint32_t>(moduleSize));
  AddFiller(filler);
  moduleSizePos_ = kNone;
}

void TableWriter::FinishTable() {
  // Read before the trailer goes in, so the stored total leaves out the trailer's 8 bytes, while
  // the limit check counts them.
  const std::uint64_t totalSize = size();
  if (totalSize > kMaxTableSize - 8) TooLarge(totalSize + 8);
  buffer_.PutU32(static_cast<std::uint32_t>(totalSize));
  buffer_.PutU32(kMagic);
}

std::vector<platform::FileChunk> TableWriter::Chunks() const {
  std::vector<platform::FileChunk> chunks;
  // Each filler adds at most one run of records and itself, and one run may follow the last
  // filler.
  chunks.reserve(2 * fillers_.size() + 1);
  const unsigned char* data = buffer_.bytes().data();
  std::size_t pos = 0;
  for (const Filler& filler : fillers_) {
    // A filler at the very start, or at the same position as the one before, has no records ahead
    // of it and gets no empty chunk.
    if (filler.at > pos) chunks.push_back({data + pos, filler.at - pos});
    chunks.push_back({nullptr, filler.size});
    pos = filler.at;
  }
  if (buffer_.size() > pos) chunks.push_back({data + pos, buffer_.size() - pos});
  return chunks;
}

std::vector<unsigned char> TableWriter::ToBytes() const {
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(size()));
  for (const platform::FileChunk& chunk : Chunks()) {
    if (chunk.data == nullptr) {
      bytes.resize(bytes.size() + static_cast<std::size_t>(chunk.size), 0);
    } else {
      bytes.insert(bytes.end(), chunk.data, chunk.data + chunk.size);
    }
  }
  return bytes;
}

// Fillers are popped one by one so that fillerBytes_, and with it size(), shrinks to match. The
// patch positions are dropped because they may lie beyond the truncated end; a new BeginModule
// must come before more entries.
void TableWriter::Rewind(Mark mark) {
  buffer_.Truncate(mark.bytes);
  while (fillers_.size() > mark.fillers) {
    fillerBytes_ -= fillers_.back().size;
    fillers_.pop_back();
  }
  sections_ = mark.sections;
  entries_ = mark.entries;
  moduleSizePos_ = kNone;
  countPos_ = kNone;
  firstPending_ = false;
}

}  // namespace linetable
