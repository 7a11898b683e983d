// Reading a regular file front to back through one block of memory used again and again, for
// a scanner that needs only a window of the file at a time (a map file of any size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/errors.h"
#include "platform/export.h"
#include "platform/files/input_file.h"

namespace platform {

// The bytes the scanner has not finished with stay at the front of the block and the rest of
// the block is filled after them, so the file never has to be in memory whole. A piece longer
// than the block makes the block grow.
class QH_PLATFORM_API BlockReader {
 public:
  // Nothing is read yet: the first Refill(begin()) reads the first block. FileReadError when
  // there is no memory for the block.
  BlockReader(const InputFile& file, std::size_t blockSize);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The bytes in the block, from the first one still kept to the last one read.
  const char* begin() const { return begin_; }
  const char* end() const { return end_; }
  // True once the file's last byte has been read (as far as the size it had when opened).
  bool AtEnd() const { return offset_ == file_.size(); }
  // Keeps the bytes from `keep` (in [begin(), end()]) to end(), moves them to the front and
  // reads the next bytes of the file after them. FileReadError when the read fails or the file
  // has become shorter.
  void Refill(const char* keep);

 private:
  const InputFile& file_;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t offset_ = 0;  // of the file, up to which it has been read
};

}  // namespace platform
