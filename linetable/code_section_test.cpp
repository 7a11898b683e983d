// The PE and ELF header reader on headers written out field by field: where the code lies,
// what gives no section, and every prefix of a valid header read without going past its end.
#include "linetable/code_section.h"

#include <gtest/gtest.h>

#include <vector>

#include "linetable/testing/executable_headers.h"

namespace linetable {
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

const std::vector<Case>& Cases() {
  using F = CodeSection::Format;
  static const std::vector<Case> cases = {
      {"PeCodeFirst", MakePe({{kCode, 0x6000, 0x6200}, {kData, 0x400, 0x400}}), CodeSection{F::Pe, 0, 0x6000}},
      {"PeCodeAfterData", MakePe({{kData, 0x400, 0x400}, {kCode, 0x1234, 0x1400}}), CodeSection{F::Pe, 0, 0x1234}},
      {"PeWithoutVirtualSizeUsesRawSize", MakePe({{kCode, 0, 0x800}}), CodeSection{F::Pe, 0, 0x800}},
      {"PeWithoutCode", MakePe({{kData, 0x400, 0x400}}), std::nullopt},
      {"PeWithEmptyCode", MakePe({{kCode, 0, 0}}), std::nullopt},
      {"Elf64SpansExecutableLoads",
       MakeElf(true, {{kLoad, kRW, 0x400000, 0x1000}, {kLoad, kRX, 0x401000, 0x3000}, {kNote, kRX, 0x10, 0x10},
                      {kLoad, kRX, 0x405000, 0x100}}),
       CodeSection{F::Elf, 0x401000, 0x405100}},
      {"Elf32", MakeElf(false, {{kLoad, kRX, 0x8048000, 0x2000}}), CodeSection{F::Elf, 0x8048000, 0x804A000}},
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
}  // namespace linetable
