// File time stamps as the host's date-time: days since 1899-12-30 in the integral part, the
// time of day (with milliseconds) as the fraction.
#pragma once

#include <string>

#include "platform/export.h"

namespace platform {

// The last-write time of the file at `path`, in local time. FileOpenError (with the path)
// when the file cannot be opened or its time read.
QH_PLATFORM_API double LastWriteTimeLocal(const std::string& path);

// The date-time of a calendar date and time of day (month and day from 1, millisecond
// 0..999), the way the host's run-time library encodes it: for dates before 1899-12-30 the
// integral part is negative and the time of day is subtracted from it.
QH_PLATFORM_API double EncodeDateTime(int year, int month, int day, int hour, int minute,
                                      int second, int millisecond);

}  // namespace platform
