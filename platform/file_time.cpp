// File time stamps as date-time values. The Windows build reads the last-write time through
// the file handle, as the host does; the portable build reads it with stat(). Both turn the
// local calendar fields into the double with EncodeDateTime, so equal fields give equal values.
#include "platform/file_time.h"

#include <cstdint>
#include <string>

#include "platform/errors.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_error.h"
#else
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/file_access.h"
#endif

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
    throw ConversionError("invalid date or time: " + std::to_string(year) + "-" +
                          std::to_string(month) + "-" + std::to_string(day) + " " +
                          std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                          std::to_string(second) + "." + std::to_string(millisecond));
  }
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochDateTime);
  const double time =
      (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMillisecondsPerDay;
  return days >= 0 ? days + time : days - time;
}

#ifdef _WIN32

double LastWriteTimeLocal(const std::string& path) {
  Win32Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) throw FileOpenError(path, Win32ErrorText(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info))
    throw FileOpenError(path, Win32ErrorText(GetLastError()));
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &fields))
    throw FileOpenError(path, "last-write time cannot be converted: " +
                                  Win32ErrorText(GetLastError()));
  return EncodeDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                        fields.wSecond, fields.wMilliseconds);
}

#else

double LastWriteTimeLocal(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw FileOpenError(path, ErrnoText(errno));
  // The host opens the file to read its time, which fails for a folder; so does this.
  if (S_ISDIR(info.st_mode)) throw FileOpenError(path, ErrnoText(EISDIR));
  std::tm local{};
  if (!localtime_r(&info.st_mtim.tv_sec, &local))
    throw FileOpenError(path, "last-write time cannot be converted to local time");
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                        static_cast<int>(info.st_mtim.tv_nsec / 1000000));
}

#endif

}  // namespace platform
