/*
 * Holds a growing block of bytes through realloc and free. GrowFor works out a new capacity and
 * leaves the allocation to Reserve; a move takes the block over and empties its source.
 */
#include "linetable/table_buffer.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace linetable {

TableBuffer::~TableBuffer() { std::free(data_); }

TableBuffer::TableBuffer(TableBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TableBuffer& TableBuffer::operator=(TableBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void TableBuffer::Reserve(std::size_t n) {
  if (n <= capacity_) return;
  // On failure realloc leaves the old block allocated, so data_ is replaced only after the check.
  void* grown = std::realloc(data_, n);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<unsigned char*>(grown);
  capacity_ = n;
}

void TableBuffer::GrowFor(std::size_t n) {
  if (n > std::numeric_limits<std::size_t>::max() - size_) throw std::bad_alloc();
  const std::size_t needed = size_ + n;
  // Grows by half, so 4096 becomes 6144 unless more is needed.
  std::size_t next = capacity_ + capacity_ / 2;
  if (next < 4096) next = 4096;
  Reserve(needed > next ? needed : next);
}

}  // namespace linetable
