// File time stamps as the host's date-time: days since 1899-12-30 in the integral part, the
// time of day (with milliseconds) as the fraction.
#pragma once

#include <string>

namespace platform {

// The last-write time of the file at `path`, in local time. FileOpenError (with the path)
// when the file cannot be opened or its time read.
double LastWriteTimeLocal(const std::string& path);

}  // namespace platform
