/*
 * Checks the encoding of calendar fields as day numbers and the reading of a file's last-write
 * time. The encoding cases compare with fixed numbers; the file cases set a known time on a
 * temporary file and compare with EncodeDateTime, so they rely on the first group. They also
 * change the process-wide TZ, which the fixture puts back.
 */
#include "platform/files/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/testing/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(EncodeDateTimeTest, CalendarFieldsToDays) {
  struct Case {
    const char* name;
    int y, mo, d, h, mi, s, ms;
    double expected;
  };
  // Noon adds 12 / 24 = 0.5 to day 45352; six o'clock on day -1 gives -1 - 0.25 = -1.25.
  const Case cases[] = {
      {"zero day", 1899, 12, 30, 0, 0, 0, 0, 0.0},
      {"unix epoch", 1970, 1, 1, 0, 0, 0, 0, 25569.0},
      {"leap day", 2000, 2, 29, 0, 0, 0, 0, 36585.0},
      {"noon", 2024, 3, 1, 12, 0, 0, 0, 45352.5},
      {"milliseconds", 2024, 3, 1, 0, 0, 0, 1, 45352.0 + 1.0 / 86400000.0},
      // Before the zero day the time of day is subtracted, as the host does it.
      {"day before at 6", 1899, 12, 29, 6, 0, 0, 0, -1.25},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), c.expected) << c.name;
}

// Each call breaks one limit: 29 February outside a leap year, month 13, hour 24, millisecond
// 1000.
TEST(EncodeDateTimeTest, RefusesImpossibleFields) {
  EXPECT_THROW(EncodeDateTime(2023, 2, 29, 0, 0, 0, 0), ConversionError);
  EXPECT_THROW(EncodeDateTime(2024, 13, 1, 0, 0, 0, 0), ConversionError);
  EXPECT_THROW(EncodeDateTime(2024, 1, 1, 24, 0, 0, 0), ConversionError);
  EXPECT_THROW(EncodeDateTime(2024, 1, 1, 0, 0, 0, 1000), ConversionError);
}

class LastWriteTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) savedTz_ = tz;
    // Kept apart from the text, so that an unset TZ is unset again rather than restored as an
    // empty one.
    hadTz_ = tz != nullptr;
    test::WriteBytes(file_, "MZ");
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
    else unsetenv("TZ");
    // The C library keeps the zone it has parsed; without this call the test's zone could linger.
    tzset();
  }
  void SetMtime(std::time_t seconds, long nanoseconds) {
    // The first entry is the access time, the second the last-write time.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  }

  // Must stay ahead of dir_ and file_, which are initialised from it in order of declaration.
  test::TempFolder folder_;
  const fs::path& dir_ = folder_.path();
  const std::string file_ = folder_ / "Demo.exe";
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(LastWriteTimeTest, KnownTimeInUtcAndInAnotherZoneWithMilliseconds) {
  // 2024-03-01 12:34:56.789 UTC
  SetMtime(1709296496, 789'654'321);
  // localtime_r need not look at TZ itself, so each change is followed by tzset.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_DOUBLE_EQ(LastWriteTimeLocal(file_), EncodeDateTime(2024, 3, 1, 12, 34, 56, 789));
  setenv("TZ", "EST5", 1);  // five hours behind, no daylight saving
  tzset();
  EXPECT_DOUBLE_EQ(LastWriteTimeLocal(file_), EncodeDateTime(2024, 3, 1, 7, 34, 56, 789));
}

TEST_F(LastWriteTimeTest, TwoReadsOfAnUnchangedFileAreEqualAndAChangeShows) {
  SetMtime(1709296496, 1'000'000);
  const double first = LastWriteTimeLocal(file_);
  EXPECT_EQ(LastWriteTimeLocal(file_), first);
  SetMtime(1709296496, 2'000'000);  // one millisecond later
  // One millisecond is about 1.2e-8 of a day, far above the spacing of doubles near 45352, so the
  // values must differ.
  EXPECT_NE(LastWriteTimeLocal(file_), first);
}

TEST_F(LastWriteTimeTest, MissingFileOrFolderIsAFileOpenErrorNamingThePath) {
  const std::string missing = (dir_ / "Missing.exe").string();
  try {
    LastWriteTimeLocal(missing);
    FAIL() << "no error";
  } catch (const FileOpenError& error) {
    EXPECT_EQ(error.path(), missing);
    EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
  }
  // stat succeeds for a folder, so this error comes from the explicit folder check.
  EXPECT_THROW(LastWriteTimeLocal(dir_.string()), FileOpenError);
}

}  // namespace
}  // namespace platform
