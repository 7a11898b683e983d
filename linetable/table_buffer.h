// A growable byte buffer for the records of a line table. Growth goes through realloc: for
// large blocks the C library moves the pages instead of copying them, so the peak memory stays
// close to the buffer's own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace linetable {

class TableBuffer {
 public:
  TableBuffer() = default;
  ~TableBuffer();
  TableBuffer(TableBuffer&& other) noexcept;
  TableBuffer& operator=(TableBuffer&& other) noexcept;
  TableBuffer(const TableBuffer&) = delete;
  TableBuffer& operator=(const TableBuffer&) = delete;

  std::size_t size() const { return size_; }
  std::span<const unsigned char> bytes() const { return {data_, size_}; }

  // Makes room for `n` bytes in all without further growth.
  void Reserve(std::size_t n);
  // Drops everything from `size` on (a smaller size only).
  void Truncate(std::size_t size) {
    if (size < size_) size_ = size;
  }

  void PutU8(std::uint8_t v) {
    if (size_ == capacity_) GrowFor(1);
    data_[size_++] = v;
  }
  void PutU16(std::uint16_t v) {
    unsigned char* p = Extend(2);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
  void PutU32(std::uint32_t v) { StoreU32(Extend(4), v); }
  void PutBytes(const void* bytes, std::size_t n) {
    if (n != 0) std::memcpy(Extend(n), bytes, n);
  }
  // Overwrites the four bytes at `pos` (a field written earlier) with `v`.
  void PatchU32(std::size_t pos, std::uint32_t v) { StoreU32(data_ + pos, v); }

  // Appends `n` bytes and returns where they start; the caller fills them.
  unsigned char* Extend(std::size_t n) {
    if (n > capacity_ - size_) GrowFor(n);
    unsigned char* p = data_ + size_;
    size_ += n;
    return p;
  }

 private:
  static void StoreU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
  }
  void GrowFor(std::size_t n);

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace linetable
