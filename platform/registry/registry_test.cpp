/*
 * Checks ReadRegistryString against an in-memory registry: where the text of a value ends, which
 * types count as strings, and that a read leaves no key open and creates none. It also covers a
 * value that changes in the middle of a read.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/memory_registry.h"

namespace platform {
namespace {

constexpr auto kMachine = RegistryRoot::LocalMachine;
const char kKey[] = "SOFTWARE\\Borland\\Delphi\\5.0";

TEST(ReadRegistryString, ReadsTheTextOfStringValues) {
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
    std::optional<std::string> expected;
  } cases[] = {
      {"terminated", kRegSz, std::string("C:\\D5\\\0", 7), "C:\\D5\\"},
      {"expandable", kRegExpandSz, std::string("%D%\0", 4), "%D%"},
      {"no terminator", kRegSz, "C:\\D5", "C:\\D5"},
      {"several terminators", kRegSz, std::string("C:\0\0", 4), "C:"},
      // As Win32 readers take a string: bytes after an embedded zero are not part of it.
      {"text ends at the first zero", kRegSz, std::string("C:\\D5\0junk\0", 11), "C:\\D5"},
      {"zero first", kRegSz, std::string("\0C:\\D5", 6), ""},
      {"empty data", kRegSz, "", ""},
      {"not a string", kRegDword, std::string("\1\0\0\0", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.SetValue(kMachine, kKey, "RootDir", c.type, c.data);
    // The value was stored as "RootDir", so this also checks that names match without regard to
    // case.
    EXPECT_EQ(ReadRegistryString(reg, kMachine, kKey, "rootdir"), c.expected) << c.name;
    // Holds for the refused type too, where the function returns early and RegKeyCloser closes the
    // key.
    EXPECT_EQ(reg.OpenKeyCount(), 0u) << c.name;
  }
}

TEST(ReadRegistryString, MissingKeyOrValueReadsAsNothingAndCreatesNothing) {
  MemoryRegistry reg;
  EXPECT_EQ(ReadRegistryString(reg, kMachine, kKey, "RootDir"), std::nullopt);
  // Not even the first part of the path may appear.
  EXPECT_FALSE(reg.HasKey(kMachine, "SOFTWARE"));
  reg.CreateKey(kMachine, kKey);
  EXPECT_EQ(ReadRegistryString(reg, kMachine, kKey, "RootDir"), std::nullopt);
  EXPECT_FALSE(reg.GetValue(kMachine, kKey, "RootDir"));
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

TEST(ReadRegistryString, LeadingBackslashStartsAtTheRoot) {
  MemoryRegistry reg;
  reg.SetString(kMachine, kKey, "RootDir", "C:\\D5");
  EXPECT_EQ(ReadRegistryString(reg, kMachine, std::string("\\") + kKey, "RootDir"), "C:\\D5");
}

TEST(ReadRegistryString, ValueThatGrowsBetweenTheQueriesIsReadAgain) {
  MemoryRegistry reg;
  reg.SetString(kMachine, kKey, "RootDir", "C:\\D5");
  // The value outgrows the size just reported, so the first data query no longer fits and the loop
  // must ask for the size again.
  reg.GrowAfterNextSizeQuery("\\Longer");
  EXPECT_EQ(ReadRegistryString(reg, kMachine, kKey, "RootDir"), "C:\\D5\\Longer");
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace platform
