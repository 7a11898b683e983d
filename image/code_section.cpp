/*
 * Turns the leading headers of an executable into one range of code addresses, plus what is needed
 * to translate offsets from the load address. The signature picks the parser: PeCode stops at the
 * first code section, whereas ElfCode has to walk the whole program header table to merge
 * segments. A table entry that cannot be read empties the result, but unreadable descriptive PE
 * fields merely stay 0.
 */
#include "image/code_section.h"

#include <algorithm>

#include "image/header_fields.h"

namespace image {

namespace {

constexpr std::uint32_t kScnCntCode = 0x20;

std::optional<CodeSection> PeCode(const Fields& f) {
  const std::optional<PeHeaders> pe = FindPeHeaders(f);
  if (!pe) return std::nullopt;
  const std::uint64_t peAt = pe->signature, optional = pe->optional, table = pe->SectionTable();
  CodeSection code{CodeSection::Format::Pe, 0, 0};
  code.machine = static_cast<std::uint16_t>(f.Le(peAt + 4, 2).value_or(0));
  code.timeDateStamp = static_cast<std::uint32_t>(f.Le(peAt + 8, 4).value_or(0));
  // ImageBase is 4 bytes at +28 in PE32 (magic 0x10B), 8 bytes at +24 in PE32+ (0x20B); both
  // have SizeOfImage at +56. Fields past the optional header's stated size are not its own.
  const auto magic = pe->optionalSize >= 60 ? f.Le(optional, 2) : std::nullopt;
  // With any other magic both image fields stay 0, and ImageExtent() then falls back to the end of
  // the code.
  if (magic == 0x10B || magic == 0x20B) {
    const bool wide = *magic == 0x20B;
    code.imageBase = f.Le(optional + (wide ? 24 : 28), wide ? 8 : 4).value_or(0);
    code.imageSize = f.Le(optional + 56, 4).value_or(0);
  }
  for (std::uint64_t i = 0; i < pe->sections; ++i) {
    const std::uint64_t at = table + i * kPeSectionHeader;
    const auto flags = f.Le(at + 36, 4);
    const auto virtualSize = f.Le(at + 8, 4);
    const auto virtualAddress = f.Le(at + 12, 4);
    const auto rawSize = f.Le(at + 16, 4);
    if (!flags || !virtualSize || !virtualAddress || !rawSize) return std::nullopt;
    if ((*flags & kScnCntCode) == 0) continue;
    const std::uint64_t size = *virtualSize != 0 ? *virtualSize : *rawSize;
    if (size == 0) return std::nullopt;
    // begin stays 0 because PE addresses count from the section start: with rva 0x1000, table
    // address 0x234 is RVA 0x1234.
    code.end = size;
    code.rva = *virtualAddress;
    return code;
  }
  return std::nullopt;
}

constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint32_t kPfX = 1;

std::optional<CodeSection> ElfCode(const Fields& f) {
  const auto elfClass = f.Le(4, 1);
  const auto data = f.Le(5, 1);
  if (!elfClass || !data || *data != 1) return std::nullopt;  // little-endian only
  const bool wide = *elfClass == 2;
  if (!wide && *elfClass != 1) return std::nullopt;
  // Where the fields lie in the ELF header and in each program header, by class.
  const std::uint64_t phoffAt = wide ? 0x20 : 0x1C, entSizeAt = wide ? 0x36 : 0x2A, countAt = wide ? 0x38 : 0x2C;
  const std::size_t word = wide ? 8 : 4;
  const std::uint64_t flagsAt = wide ? 4 : 24, vaddrAt = wide ? 16 : 8, memszAt = wide ? 40 : 20;
  const auto phoff = f.Le(phoffAt, word);
  const auto machine = f.Le(0x12, 2);
  const auto entSize = f.Le(entSizeAt, 2);
  const auto count = f.Le(countAt, 2);
  if (!phoff || !machine || !entSize || !count || *entSize < memszAt + word) return std::nullopt;
  std::optional<CodeSection> code;
  std::uint64_t imageBegin = UINT64_MAX, imageEnd = 0;  // of every loadable segment
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::uint64_t at = *phoff + i * *entSize;
    const auto type = f.Le(at, 4);
    const auto flags = f.Le(at + flagsAt, 4);
    const auto vaddr = f.Le(at + vaddrAt, word);
    const auto memsz = f.Le(at + memszAt, word);
    if (!type || !flags || !vaddr || !memsz) return std::nullopt;
    if (*type != kPtLoad || *memsz == 0) continue;
    // Without this test the sum could wrap and put a segment's end below its start.
    if (*memsz > UINT64_MAX - *vaddr) return std::nullopt;
    imageBegin = std::min(imageBegin, *vaddr);
    imageEnd = std::max(imageEnd, *vaddr + *memsz);
    // The image bounds are widened before this test, so data segments count towards imageSize too.
    if ((*flags & kPfX) == 0) continue;
    // The first executable segment seeds the span and later ones widen it, gaps included:
    // 0x1000-0x2000 and 0x5000-0x6000 give 0x1000-0x6000.
    if (!code) code = CodeSection{CodeSection::Format::Elf, *vaddr, *vaddr + *memsz};
    code->begin = std::min(code->begin, *vaddr);
    code->end = std::max(code->end, *vaddr + *memsz);
  }
  if (code) {
    // With a lowest segment at 0x8048134 the base becomes 0x8048000, so code beginning at
    // 0x8049000 gets rva 0x1000.
    imageBegin &= ~std::uint64_t{0xFFF};  // the mapping starts on the page that holds the segment
    code->imageBase = imageBegin;
    code->imageSize = imageEnd - imageBegin;
    code->rva = code->begin - imageBegin;
    code->machine = static_cast<std::uint16_t>(*machine);
  }
  return code;
}

}  // namespace

std::optional<CodeSection> DecodeCodeSection(std::span<const unsigned char> fileBytes) {
  const Fields f(fileBytes);
  if (f.Has(0, "MZ")) return PeCode(f);
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7F
  // escape.
  if (f.Has(0, "\x7F" "ELF")) return ElfCode(f);
  return std::nullopt;
}

std::optional<CodeSection> ReadCodeSection(const std::string& path) {
  // No readable headers: the caller keeps the nearest-line rule.
  return ReadMappedOrNone(path, [](std::span<const unsigned char> bytes) { return DecodeCodeSection(bytes); });
}

}  // namespace image
