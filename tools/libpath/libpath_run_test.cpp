#include "tools/libpath/libpath_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/memory_registry.h"

namespace libpath {
namespace {

using platform::MemoryRegistry;
constexpr auto kUser = platform::RegistryRoot::CurrentUser;
const char kKey5[] = "Software\\Borland\\Delphi\\5.0\\Library";
const char kKey3[] = "Software\\Borland\\Delphi\\3.0\\Library";

std::string Bytes(const MemoryRegistry::Value& v) { return std::string(v.data.begin(), v.data.end()); }

struct Stored {
  std::uint32_t type;
  std::string bytes;
};

TEST(RunLibPath, ChangesTheValueOfTheNamedVersion) {
  const struct {
    const char* name;
    const char* key;
    const char* valueName;
    Stored before;
    std::string commandLine;
    Outcome outcome;
    Stored after;
  } cases[] = {
      {"add", kKey5, "Search Path", {platform::kRegSz, std::string("A;B\0", 4)},
       "libpath D:\\My  Lib | 5.0 +", Outcome::kWritten, {platform::kRegSz, std::string("A;B;D:\\My Lib\0", 14)}},
      {"expandable type written back", kKey5, "Search Path", {platform::kRegExpandSz, std::string("A\0", 2)},
       "libpath \"C:\\Two  Blanks\" \"|\" 5.0 +", Outcome::kWritten, {platform::kRegExpandSz, std::string("A;C:\\Two  Blanks\0", 17)}},
      {"version 3.0 uses the old name", kKey3, "SearchPath", {platform::kRegSz, std::string("A;B;C\0", 6)},
       "libpath B | 3.0 -", Outcome::kWritten, {platform::kRegSz, std::string("A;C\0", 4)}},
      {"no data at all", kKey5, "Search Path", {platform::kRegSz, ""},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, std::string(";C\0", 3)}},
      {"only the terminator", kKey5, "Search Path", {platform::kRegSz, std::string("\0", 1)},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, std::string(";C\0", 3)}},
      {"data without terminator loses no byte", kKey5, "Search Path", {platform::kRegSz, "A;B"},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, std::string("A;B;C\0", 6)}},
      {"already there", kKey5, "Search Path", {platform::kRegSz, std::string("A;C\0", 4)},
       "libpath C | 5.0 +", Outcome::kUnchanged, {platform::kRegSz, std::string("A;C\0", 4)}},
      {"other operation", kKey5, "Search Path", {platform::kRegSz, std::string("A\0", 2)},
       "libpath C | 5.0 add", Outcome::kUnchanged, {platform::kRegSz, std::string("A\0", 2)}},
      {"no separator", kKey5, "Search Path", {platform::kRegSz, std::string("A\0", 2)},
       "libpath C 5.0 +", Outcome::kNoSeparator, {platform::kRegSz, std::string("A\0", 2)}},
      {"version 3 is not 3.0", kKey3, "SearchPath", {platform::kRegSz, std::string("A\0", 2)},
       "libpath C | 3 +", Outcome::kKeyNotOpened, {platform::kRegSz, std::string("A\0", 2)}},
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.SetValue(kUser, c.key, c.valueName, c.before.type, c.before.bytes);
    EXPECT_EQ(RunLibPath(reg, c.commandLine), c.outcome) << c.name;
    const auto value = reg.GetValue(kUser, c.key, c.valueName);
    ASSERT_TRUE(value) << c.name;
    EXPECT_EQ(value->type, c.after.type) << c.name;
    EXPECT_EQ(Bytes(*value), c.after.bytes) << c.name;
    EXPECT_EQ(reg.OpenKeyCount(), 0u) << c.name;
  }
}

TEST(RunLibPath, MissingKeyOrValueCreatesNothing) {
  MemoryRegistry reg;
  EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kKeyNotOpened);
  EXPECT_FALSE(reg.HasKey(kUser, kKey5));
  EXPECT_EQ(RunLibPath(reg, "libpath C |"), Outcome::kKeyNotOpened);  // "...\Delphi\\Library\"

  reg.CreateKey(kUser, kKey5);
  reg.SetString(kUser, kKey5, "SearchPath", "A");  // the name of version 3.0 only
  EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kValueNotRead);
  EXPECT_FALSE(reg.GetValue(kUser, kKey5, "Search Path"));
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

TEST(RunLibPath, KeyThatCannotBeOpenedWithAllAccess) {
  MemoryRegistry reg;
  reg.SetString(kUser, kKey5, "Search Path", "A");
  reg.FailNextOpenKey(platform::kRegAccessDenied);
  EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kKeyNotOpened);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), std::string("A\0", 2));
}

TEST(RunLibPath, ValueThatGrowsBetweenTheQueriesIsLeftAlone) {
  for (const std::string& before : {std::string("A\0", 2), std::string()}) {
    MemoryRegistry reg;
    reg.SetValue(kUser, kKey5, "Search Path", platform::kRegSz, before);
    reg.GrowAfterNextSizeQuery(";Other");
    EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kValueNotRead);
    const std::string grown = before.empty() ? ";Other" : std::string("A;Other\0", 8);
    EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), grown);
    EXPECT_EQ(reg.OpenKeyCount(), 0u);
  }
}

TEST(RunLibPath, FailedWriteClosesTheKey) {
  MemoryRegistry reg;
  reg.SetString(kUser, kKey5, "Search Path", "A");
  reg.FailNextSetValue(platform::kRegAccessDenied);
  EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kWriteFailed);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), std::string("A\0", 2));
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

TEST(RunLibPath, SecondRunReadsBackWhatTheFirstWrote) {
  MemoryRegistry reg;
  reg.SetString(kUser, kKey5, "Search Path", "A;B");
  ASSERT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 +"), Outcome::kWritten);
  EXPECT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 +"), Outcome::kUnchanged);
  ASSERT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 -"), Outcome::kWritten);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), std::string("A;B\0", 4));
}

}  // namespace
}  // namespace libpath
