// What stands at a path, and folder and file changes, on POSIX systems: stat(2) and unlink(2);
// std::filesystem for the path text, whose narrow paths are the system's own here.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files/file_system.h"

namespace platform {

PathKind KindOfPath(const std::string& path) {
  struct stat info;
  // stat follows links, so a link whose target is gone counts as Missing too.
  if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
  if (S_ISREG(info.st_mode)) return PathKind::RegularFile;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISFIFO(info.st_mode)) return PathKind::NamedPipe;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return PathKind::Device;
  if (S_ISSOCK(info.st_mode)) return PathKind::Socket;
  return PathKind::Other;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Seconds and nanoseconds become one count of nanoseconds: 2 s and 5 ns give 2000000005.
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool RemoveFileWeMade(const std::string& path) {
  // A link to a regular file passes the check, and unlink then removes the link, not its target.
  return KindOfPath(path) == PathKind::RegularFile && unlink(path.c_str()) == 0;
}

void CreateFolders(const std::string& path) {
  std::error_code ec;
  // A folder that already exists sets no error, so repeated calls succeed.
  std::filesystem::create_directories(path, ec);
  if (ec) throw WriteError(path, "the folder cannot be created: " + ec.message());
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // The dots are resolved in the text alone, so the path need not exist: /a/b/../c gives /a/c.
  return absolute.lexically_normal().string();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // A separator is added only where folder lacks one; an absolute name replaces folder altogether.
  return (std::filesystem::path(folder) / name).string();
}

std::string TemporaryFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  // The lookup also fails when the folder named by the environment is not a folder, and /tmp is
  // returned then.
  return ec ? "/tmp" : folder.string();
}

}  // namespace platform
