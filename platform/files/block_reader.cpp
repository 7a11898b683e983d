/*
 * Slides a window over a file through one heap block. Refill moves the unfinished tail to the
 * front, reads on from offset_ behind it and resets begin_ and end_, so pointers taken before the
 * call no longer hold. The InputFile is held by reference and must outlive the reader.
 */
#include "platform/files/block_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/files/file_faults.h"

namespace platform {

BlockReader::BlockReader(const InputFile& file, std::size_t blockSize)
    : file_(file), capacity_(blockSize == 0 ? 1 : blockSize) {
  if (TestFileFaults().noMemoryFor != file.path()) block_.reset(new (std::nothrow) char[capacity_]);
  if (!block_)
    throw FileReadError(file.path(), "not enough memory to read it in blocks of " + std::to_string(capacity_) + " bytes");
  begin_ = end_ = block_.get();
}

void BlockReader::Refill(const char* keep) {
  const auto kept = static_cast<std::size_t>(end_ - keep);
  // Only a keep at the front of a full block gives kept == capacity_; at the end of the file no
  // more room is needed.
  if (kept == capacity_ && !AtEnd()) {
    // The piece still needed fills the block: twice the room.
    std::unique_ptr<char[]> grown(capacity_ > std::numeric_limits<std::size_t>::max() / 2
                                      ? nullptr
                                      : new (std::nothrow) char[2 * capacity_]);
    if (!grown) throw FileReadError(file_.path(), "not enough memory for a piece of " + std::to_string(kept) + " bytes");
    std::memcpy(grown.get(), keep, kept);
    block_ = std::move(grown);
    capacity_ *= 2;
  } else if (keep != block_.get() && kept != 0) {
    std::memmove(block_.get(), keep, kept);
  }
  // With capacity_ 8, 3 bytes kept and 100 unread, n is min(5, 100) = 5; at the end of the file it
  // is 0.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - kept, file_.size() - offset_));
  file_.ReadAt(offset_, block_.get() + kept, n);
  offset_ += n;
  begin_ = block_.get();
  end_ = block_.get() + kept + n;
}

}  // namespace platform
