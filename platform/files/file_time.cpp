// File time stamps as date-time values. The Windows build reads the last-write time through
// the file handle, as the host does (file_time_win32.cpp); the portable build reads it with
// stat() (file_time_posix.cpp). Both turn the local calendar fields into the double with
// EncodeDateTime, so equal fields give equal values.
#include "platform/files/file_time.h"

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {
namespace {

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kUnixEpochDateTime = 25569;  // 1970-01-01 as days since 1899-12-30
constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    const std::string found = std::to_string(year) + "-" + std::to_string(month) + "-" +
                              std::to_string(day) + " " + std::to_string(hour) + ":" +
                              std::to_string(minute) + ":" + std::to_string(second) + "." +
                              std::to_string(millisecond);
    throw ConversionError("", 0, "", found, "invalid date or time: " + found);
  }
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochDateTime);
  const double time =
      (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMillisecondsPerDay;
  return days >= 0 ? days + time : days - time;
}

}  // namespace platform
