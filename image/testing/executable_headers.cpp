/*
 * Builds the leading bytes of small PE and ELF files in memory, one field at a time at the field's
 * own offset. After the opening magic every write goes through Put, which grows the buffer on
 * demand, so a field that has no line here reads as zero and the buffer ends with the furthest
 * field written. The 64-bit and 32-bit forms share one path per format, and `wide` picks the
 * offsets and widths that differ.
 */
#include "image/testing/executable_headers.h"

namespace image::test {

namespace {

// Writes little-endian: 0x14C in width 2 becomes 4C 01, and higher bytes of the value are dropped.
// The resize only grows and fills with zeros, so fields may be written in any order.
void Put(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
  if (bytes.size() < at + width) bytes.resize(at + width);
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::uint32_t PeImageSize(const std::vector<PeSection>& sections) {
  std::uint32_t end = 0x1000;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::uint32_t size = sections[i].virtualSize ? sections[i].virtualSize : sections[i].rawSize;
    // Each pass overwrites `end`, so the last section decides: 0x1234 bytes at index 1 end at
    // 0x3234, which rounds up to 0x4000.
    end = static_cast<std::uint32_t>(0x1000 * (i + 1)) + size;
  }
  return (end + 0xFFF) & ~0xFFFu;
}

std::vector<unsigned char> MakePe(const std::vector<PeSection>& sections, const PeImage& image) {
  std::vector<unsigned char> bytes{'M', 'Z'};
  const std::size_t optionalSize = image.wide ? 0xF0 : 0xE0;
  Put(bytes, 0x3C, 0x80, 4);                                // e_lfanew
  Put(bytes, 0x80, 0x00004550, 4);                          // "PE\0\0"
  Put(bytes, 0x84, image.wide ? 0x8664 : 0x14C, 2);         // machine: x86-64 or i386
  Put(bytes, 0x86, sections.size(), 2);                     // number of sections
  Put(bytes, 0x88, image.timeDateStamp, 4);
  Put(bytes, 0x94, optionalSize, 2);                        // size of the optional header
  Put(bytes, 0x98, image.wide ? 0x20B : 0x10B, 2);          // magic
  // PE32+ has no BaseOfData, so its ImageBase starts four bytes earlier and is eight bytes wide.
  if (image.wide) Put(bytes, 0x98 + 24, image.imageBase, 8);
  else Put(bytes, 0x98 + 28, image.imageBase, 4);
  Put(bytes, 0x98 + 56, PeImageSize(sections), 4);          // SizeOfImage
  const std::size_t directories = 0x98 + (image.wide ? 112 : 96);
  Put(bytes, directories - 4, image.dataDirectories, 4);    // NumberOfRvaAndSizes
  Put(bytes, directories + 8 * 4, image.certificateOffset, 4);  // entry 4: a file offset
  Put(bytes, directories + 8 * 4 + 4, image.certificateSize, 4);
  const std::size_t table = 0x98 + optionalSize;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::size_t at = table + 40 * i;
    Put(bytes, at, 0x747865742E, 8);               // name ".text" (any will do)
    Put(bytes, at + 8, sections[i].virtualSize, 4);
    Put(bytes, at + 12, 0x1000 * (i + 1), 4);      // virtual address
    Put(bytes, at + 16, sections[i].rawSize, 4);
    Put(bytes, at + 36, sections[i].flags, 4);
  }
  return bytes;
}

std::vector<unsigned char> MakeElf(bool wide, const std::vector<ElfSegment>& segments) {
  std::vector<unsigned char> bytes{0x7F, 'E', 'L', 'F', static_cast<unsigned char>(wide ? 2 : 1), 1 /* little-endian */};
  const std::size_t header = wide ? 64 : 52, entry = wide ? 56 : 32, word = wide ? 8 : 4;
  Put(bytes, 0x12, kElfMachine, 2);                    // e_machine
  Put(bytes, wide ? 0x20 : 0x1C, header, word);        // e_phoff
  Put(bytes, wide ? 0x36 : 0x2A, entry, 2);            // e_phentsize
  Put(bytes, wide ? 0x38 : 0x2C, segments.size(), 2);  // e_phnum
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::size_t at = header + entry * i;
    Put(bytes, at, segments[i].type, 4);
    // Class 64 keeps p_flags right after p_type, class 32 near the end of the entry.
    Put(bytes, at + (wide ? 4 : 24), segments[i].flags, 4);
    Put(bytes, at + (wide ? 16 : 8), segments[i].vaddr, word);
    Put(bytes, at + (wide ? 40 : 20), segments[i].memsz, word);
  }
  return bytes;
}

}  // namespace image::test
