#include "linetable/table_writer.h"

#include <cstring>
#include <limits>
#include <string>

#include "linetable/delta_code.h"
#include "linetable/line_table.h"
#include "platform/errors.h"

namespace linetable {

namespace {
constexpr std::uint64_t kMaxTableSize = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void TooLarge(std::uint64_t size) {
  throw platform::Error("line table of " + std::to_string(size) +
                        " bytes does not fit its 32-bit size field");
}
}  // namespace

void TableWriter::StartTable() { buffer_.PutZeros(kLeadingFillerSize); }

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
  count_ = 0;
  deltaCodes_ = 0;
}

void TableWriter::BeginSection(std::string_view fileName) {
  CloseSection();
  fileName = FitNameLength(fileName);
  std::memcpy(pendingName_.data(), fileName.data(), fileName.size());
  pendingLength_ = fileName.size();
  firstPending_ = true;
  count_ = 0;
}

void TableWriter::WriteFirstEntry(std::uint32_t line, std::uint32_t address) {
  buffer_.PutU8(static_cast<std::uint8_t>(pendingLength_));
  buffer_.PutBytes(pendingName_.data(), pendingLength_);
  buffer_.PutU16(static_cast<std::uint16_t>(line));
  buffer_.PutU32(address);
  countPos_ = buffer_.size();
  buffer_.PutU32(0);
  firstPending_ = false;
  prevLine_ = static_cast<std::uint16_t>(line);
  prevAddress_ = address;
}

void TableWriter::WriteDelta(std::uint32_t line, std::uint32_t address) {
  // Both differences wrap modulo 65,536: a decrease becomes a large delta, and addresses are
  // compared in their low 16 bits only.
  Delta delta;
  delta.line = static_cast<std::uint16_t>(line - prevLine_);
  delta.address = static_cast<std::uint16_t>(address - prevAddress_);
  EncodeDelta(delta, buffer_);
  prevLine_ = static_cast<std::uint16_t>(line);
  prevAddress_ = address;
}

void TableWriter::CloseSection() {
  if (countPos_ != kNone) buffer_.PatchU32(countPos_, count_);
  countPos_ = kNone;
  firstPending_ = false;
}

void TableWriter::EndModule() {
  CloseSection();
  const std::uint64_t moduleSize = buffer_.size() - moduleSizePos_ - 4;
  const std::uint64_t filler = deltaCodes_ * kFillerPerDeltaCode;
  // Checked before the filler is allocated: the whole table must stay addressable by S.
  if (moduleSize > kMaxTableSize || filler > kMaxTableSize ||
      buffer_.size() + filler > kMaxTableSize - 8) {
    TooLarge(buffer_.size() + filler + 8);
  }
  buffer_.PatchU32(moduleSizePos_, static_cast<std::uint32_t>(moduleSize));
  buffer_.Reserve(buffer_.size() + filler + 8);  // room for the trailer too: no regrowth for it
  buffer_.PutZeros(filler);
  moduleSizePos_ = kNone;
}

void TableWriter::FinishTable() {
  const std::uint64_t totalSize = buffer_.size();
  if (totalSize > kMaxTableSize - 8) TooLarge(totalSize + 8);
  buffer_.PutU32(static_cast<std::uint32_t>(totalSize));
  buffer_.PutU32(kMagic);
}

void TableWriter::Truncate(std::size_t size) {
  buffer_.Truncate(size);
  moduleSizePos_ = kNone;
  countPos_ = kNone;
  firstPending_ = false;
}

}  // namespace linetable
