// The last-write time with stat(2), in local time by localtime_r(3).
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/errors.h"
#include "platform/files/file_time.h"

namespace platform {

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

}  // namespace platform
