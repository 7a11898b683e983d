/*
 * Sends whole command lines through RunLibPath against an in-memory registry and checks the
 * outcome and what the registry then holds. Each case of the two tables fills a fresh registry,
 * runs one command and reads the value back, so no case depends on another. The last test instead
 * runs several commands on one registry, where each run must be able to read what the one before
 * it wrote.
 */
#include "tools/libpath/libpath_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/memory_registry.h"

namespace libpath {
namespace {

using platform::MemoryRegistry;
constexpr auto kUser = platform::RegistryRoot::CurrentUser;
using namespace std::string_view_literals;
// LibraryKey ends its path with a backslash and these constants do not, so the cases rely on the
// registry taking both spellings for one key.
const char kKey5[] = "Software\\Borland\\Delphi\\5.0\\Library";
const char kKey3[] = "Software\\Borland\\Delphi\\3.0\\Library";

// Copies by iterators, so zero bytes count and a lost or doubled terminator fails the comparison.
std::string Bytes(const MemoryRegistry::Value& v) { return std::string(v.data.begin(), v.data.end()); }

struct Stored {
  std::uint32_t type;
  // The "sv" suffix keeps a written zero: "A;B\0"sv is 4 bytes, terminator included. A plain "A;B"
  // converts to 3 bytes and stands for data stored without a terminator.
  std::string_view bytes;
};

// Unquoted, the two blanks in the first case only split the folder into two words, which ParseJob
// joins with one blank. Inside quotes both blanks survive, while a quoted "|" still separates,
// because ParseJob sees the argument without its quotes.
TEST(RunLibPath, ChangesTheValueOfTheNamedVersion) {
  const struct {
    const char* name;
    const char* key;
    const char* valueName;
    Stored before;
    const char* commandLine;
    Outcome outcome;
    Stored after;
  } cases[] = {
      {"add", kKey5, "Search Path", {platform::kRegSz, "A;B\0"sv},
       "libpath D:\\My  Lib | 5.0 +", Outcome::kWritten, {platform::kRegSz, "A;B;D:\\My Lib\0"sv}},
      {"expandable type written back", kKey5, "Search Path", {platform::kRegExpandSz, "A\0"sv},
       "libpath \"C:\\Two  Blanks\" \"|\" 5.0 +", Outcome::kWritten, {platform::kRegExpandSz, "A;C:\\Two  Blanks\0"sv}},
      {"version 3.0 uses the old name", kKey3, "SearchPath", {platform::kRegSz, "A;B;C\0"sv},
       "libpath B | 3.0 -", Outcome::kWritten, {platform::kRegSz, "A;C\0"sv}},
      {"no data at all", kKey5, "Search Path", {platform::kRegSz, ""},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, ";C\0"sv}},
      {"only the terminator", kKey5, "Search Path", {platform::kRegSz, "\0"sv},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, ";C\0"sv}},
      {"data without terminator loses no byte", kKey5, "Search Path", {platform::kRegSz, "A;B"},
       "libpath C | 5.0 +", Outcome::kWritten, {platform::kRegSz, "A;B;C\0"sv}},
      {"already there", kKey5, "Search Path", {platform::kRegSz, "A;C\0"sv},
       "libpath C | 5.0 +", Outcome::kUnchanged, {platform::kRegSz, "A;C\0"sv}},
      {"other operation", kKey5, "Search Path", {platform::kRegSz, "A\0"sv},
       "libpath C | 5.0 add", Outcome::kUnchanged, {platform::kRegSz, "A\0"sv}},
      {"no separator", kKey5, "Search Path", {platform::kRegSz, "A\0"sv},
       "libpath C 5.0 +", Outcome::kNoSeparator, {platform::kRegSz, "A\0"sv}},
      {"version 3 is not 3.0", kKey3, "SearchPath", {platform::kRegSz, "A\0"sv},
       "libpath C | 3 +", Outcome::kKeyNotOpened, {platform::kRegSz, "A\0"sv}},
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.SetValue(kUser, c.key, c.valueName, c.before.type, c.before.bytes);
    EXPECT_EQ(RunLibPath(reg, c.commandLine), c.outcome) << c.name;
    const auto value = reg.GetValue(kUser, c.key, c.valueName);
    // The value is dereferenced below, so a missing one must stop here; ASSERT leaves the whole
    // test, not just this case.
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
  // The operation is missing too, yet the outcome is about the key: it is opened before the
  // operation matters.
  EXPECT_EQ(RunLibPath(reg, "libpath C |"), Outcome::kKeyNotOpened);  // "...\Delphi\\Library\"

  reg.CreateKey(kUser, kKey5);
  reg.SetString(kUser, kKey5, "SearchPath", "A");  // the name of version 3.0 only
  EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), Outcome::kValueNotRead);
  EXPECT_FALSE(reg.GetValue(kUser, kKey5, "Search Path"));
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

// A registry call that fails, or a value another program changes between the two queries,
// ends the run with its outcome: the value stays as the registry holds it, no key stays open.
TEST(RunLibPath, RegistryFaultsLeaveTheValueAloneAndCloseTheKey) {
  const struct {
    const char* name;
    std::string_view before;
    std::function<void(MemoryRegistry&)> fault;
    Outcome outcome;
    // In the two growth cases this is the other program's text, not `before`. A run that relied on
    // the first size of 0 for the empty value would write ";C" over ";Other".
    std::string_view after;
  } cases[] = {
      {"key that cannot be opened with all access", "A\0"sv,
       [](MemoryRegistry& reg) { reg.FailNextOpenKey(platform::kRegAccessDenied); }, Outcome::kKeyNotOpened, "A\0"sv},
      {"value that grows between the queries", "A\0"sv,
       [](MemoryRegistry& reg) { reg.GrowAfterNextSizeQuery(";Other"); }, Outcome::kValueNotRead, "A;Other\0"sv},
      {"empty value that grows between the queries", ""sv,
       [](MemoryRegistry& reg) { reg.GrowAfterNextSizeQuery(";Other"); }, Outcome::kValueNotRead, ";Other"sv},
      {"failed write", "A\0"sv,
       [](MemoryRegistry& reg) { reg.FailNextSetValue(platform::kRegAccessDenied); }, Outcome::kWriteFailed, "A\0"sv},
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.SetValue(kUser, kKey5, "Search Path", platform::kRegSz, c.before);
    // Set up after the value is stored, or a fault meant for the run's own write would hit that
    // first one instead.
    c.fault(reg);
    EXPECT_EQ(RunLibPath(reg, "libpath C | 5.0 +"), c.outcome) << c.name;
    EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), c.after) << c.name;
    EXPECT_EQ(reg.OpenKeyCount(), 0u) << c.name;
  }
}

TEST(RunLibPath, SecondRunReadsBackWhatTheFirstWrote) {
  MemoryRegistry reg;
  reg.SetString(kUser, kKey5, "Search Path", "A;B");
  ASSERT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 +"), Outcome::kWritten);
  // Holds only if the terminator is taken off on reading: with the zero left in, the last entry
  // would have 7 bytes against the folder's 6, and the folder would be appended again.
  EXPECT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 +"), Outcome::kUnchanged);
  ASSERT_EQ(RunLibPath(reg, "libpath D:\\Lib | 5.0 -"), Outcome::kWritten);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, kKey5, "Search Path")), "A;B\0"sv);
}

}  // namespace
}  // namespace libpath
