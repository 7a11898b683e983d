// The PE and ELF header reader on headers written out field by field: where the code lies,
// what gives no section, and every prefix of a valid header read without going past its end.
#include "image/code_section.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/testing/executable_headers.h"

namespace image {
namespace {

using Bytes = std::vector<unsigned char>;
using test::ElfSegment;
using test::MakeElf;
using test::MakePe;
constexpr std::uint32_t kCode = test::kPeCode, kData = test::kPeData;
constexpr std::uint32_t kLoad = 1, kNote = 4, kRX = 5, kRW = 6;

struct Case {
  const char* name;
  Bytes bytes;
  std::optional<CodeSection> expected;
};

// A PE code section as MakePe lays it out: the section at index `index`, the image at its default
// base (PE32, i386) or as `image` says.
CodeSection Pe(std::uint64_t size, std::size_t index, std::uint32_t imageSize, test::PeImage image = {}) {
  CodeSection code{CodeSection::Format::Pe, 0, size};
  code.rva = 0x1000 * (index + 1);
  code.imageBase = image.imageBase;
  code.imageSize = imageSize;
  code.timeDateStamp = image.timeDateStamp;
  code.machine = image.wide ? 0x8664 : 0x14C;
  return code;
}

CodeSection Elf(std::uint64_t begin, std::uint64_t end, std::uint64_t imageBase, std::uint64_t imageEnd,
                std::uint16_t machine) {
  CodeSection code{CodeSection::Format::Elf, begin, end};
  code.rva = begin - imageBase;
  code.imageBase = imageBase;
  code.imageSize = imageEnd - imageBase;
  code.machine = machine;
  return code;
}

// An x86-64 PE image loaded high, as mingw-w64 links a program.
const test::PeImage kWide{true, 0x140000000, 0x6780ABCD};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"PeCodeFirst", MakePe({{kCode, 0x6000, 0x6200}, {kData, 0x400, 0x400}}), Pe(0x6000, 0, 0x3000)},
      {"PeCodeAfterData", MakePe({{kData, 0x400, 0x400}, {kCode, 0x1234, 0x1400}}), Pe(0x1234, 1, 0x4000)},
      {"PeWithoutVirtualSizeUsesRawSize", MakePe({{kCode, 0, 0x800}}), Pe(0x800, 0, 0x2000)},
      {"Pe32PlusImageBaseIsEightBytes", MakePe({{kData, 0x200, 0x200}, {kCode, 0x3000, 0x3000}}, kWide),
       Pe(0x3000, 1, 0x5000, kWide)},
      {"PeWithoutCode", MakePe({{kData, 0x400, 0x400}}), std::nullopt},
      {"PeWithEmptyCode", MakePe({{kCode, 0, 0}}), std::nullopt},
      {"Elf64SpansExecutableLoads",
       MakeElf(true, {{kLoad, kRW, 0x400000, 0x1000}, {kLoad, kRX, 0x401000, 0x3000}, {kNote, kRX, 0x10, 0x10},
                      {kLoad, kRX, 0x405000, 0x100}}),
       Elf(0x401000, 0x405100, 0x400000, 0x405100, test::kElfMachine)},
      {"Elf32", MakeElf(false, {{kLoad, kRX, 0x8048000, 0x2000}}), Elf(0x8048000, 0x804A000, 0x8048000, 0x804A000, test::kElfMachine)},
      {"ElfBaseIsThePageOfTheLowestLoad", MakeElf(true, {{kLoad, kRW, 0x600e10, 0x200}, {kLoad, kRX, 0x601000, 0x800}}),
       Elf(0x601000, 0x601800, 0x600000, 0x601800, test::kElfMachine)},
      {"ElfWithoutExecutableLoad", MakeElf(true, {{kLoad, kRW, 0x400000, 0x1000}}), std::nullopt},
      {"ElfWrappingSegment", MakeElf(true, {{kLoad, kRX, ~std::uint64_t{0} - 4, 0x10}}), std::nullopt},
      {"NeitherFormat", Bytes{'#', '!', '/', 'b', 'i', 'n'}, std::nullopt},
      {"Empty", Bytes{}, std::nullopt},
  };
  return cases;
}

TEST(CodeSection, TableOfHeaders) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<CodeSection> code = DecodeCodeSection(c.bytes);
    ASSERT_EQ(code.has_value(), c.expected.has_value());
    if (!code) continue;
    EXPECT_EQ(code->format, c.expected->format);
    EXPECT_EQ(code->begin, c.expected->begin);
    EXPECT_EQ(code->end, c.expected->end);
    EXPECT_EQ(code->rva, c.expected->rva);
    EXPECT_EQ(code->imageBase, c.expected->imageBase);
    EXPECT_EQ(code->imageSize, c.expected->imageSize);
    EXPECT_EQ(code->timeDateStamp, c.expected->timeDateStamp);
    EXPECT_EQ(code->machine, c.expected->machine);
  }
}

// An offset from the load address is in the code when it lies in the section, and names the
// table's address that far into it; the way back gives the offset again.
TEST(CodeSection, OffsetsFromTheLoadAddress) {
  const CodeSection pe = Pe(0x6000, 0, 0x8000);
  const CodeSection elf = Elf(0x401000, 0x405100, 0x400000, 0x405100, test::kElfMachine);
  struct Row {
    const CodeSection* code;
    std::uint64_t offset;
    std::optional<std::uint32_t> address;
  };
  const Row rows[] = {
      {&pe, 0x1000, 0},        {&pe, 0x12b4, 0x2b4}, {&pe, 0x6FFF, 0x5FFF}, {&pe, 0x7000, std::nullopt},
      {&pe, 0xFFF, std::nullopt}, {&pe, 0, std::nullopt},  {&pe, ~std::uint64_t{0}, std::nullopt},
      {&elf, 0x1000, 0x401000}, {&elf, 0x50FF, 0x4050FF}, {&elf, 0x5100, std::nullopt}, {&elf, 0x800, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(row.code->FromRva(row.offset), row.address);
    if (row.address) {
      EXPECT_EQ(row.code->ToRva(*row.address), row.offset);
    }
  }
}

TEST(CodeSection, ContainsIsHalfOpen) {
  const CodeSection code{CodeSection::Format::Pe, 0, 0x7000};
  EXPECT_TRUE(code.Contains(0));
  EXPECT_TRUE(code.Contains(0x6FFF));
  EXPECT_FALSE(code.Contains(0x7000));
  EXPECT_FALSE(code.Contains(0xC0000094));  // an exception code in a crash line
}

// Each prefix in a buffer of exactly its size, so that the sanitizer sees any over-read; a
// prefix that cuts a needed field gives no section.
TEST(CodeSection, EveryPrefixIsReadWithinItsBytes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (std::size_t n = 0; n < c.bytes.size(); ++n) {
      const Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      const std::optional<CodeSection> code = DecodeCodeSection(prefix);
      if (code && c.expected) {
        EXPECT_EQ(code->end, c.expected->end) << n << " bytes";
      }
    }
  }
}

TEST(CodeSection, ProgramWithoutReadableHeadersGivesNone) {
  EXPECT_FALSE(ReadCodeSection("no/such/program.exe"));
}

}  // namespace
}  // namespace image
