// What stands at a path, and folder and file changes, on Windows: the ANSI calls, as every other
// file operation of this layer, so that a path beyond ASCII names the same file for all of them
// (std::filesystem converts a narrow path by another code page).
#include <windows.h>

#include <vector>

#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/win32_error.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Opened for its metadata only: no access asked, every sharing allowed, folders too.
HANDLE OpenForMetadata(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  Win32Handle file(OpenForMetadata(path));
  if (file.get() == INVALID_HANDLE_VALUE) return PathKind::RegularFile;  // there, but in use
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK: return PathKind::RegularFile;
    case FILE_TYPE_CHAR: return PathKind::Device;
    case FILE_TYPE_PIPE: return PathKind::NamedPipe;
    default: return PathKind::Other;
  }
}

std::optional<FileStamp> StampOf(const std::string& path) {
  Win32Handle file(OpenForMetadata(path));
  if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime)};
}

bool RemoveFileWeMade(const std::string& path) {
  return KindOfPath(path) == PathKind::RegularFile && DeleteFileA(path.c_str());
}

void CreateFolders(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty() || IsFolder(folder)) return;
  const std::string_view parent = FolderPart(folder);
  // Up to the drive ("C:\", "C:") or the share, which are there or cannot be made.
  if (parent.size() > 0 && parent.size() < folder.size() && parent.back() != ':') CreateFolders(std::string(parent));
  if (!CreateDirectoryA(folder.c_str(), nullptr) && !IsFolder(folder))
    throw WriteError(folder, "the folder cannot be created: " + Win32ErrorText(GetLastError()));
}

std::string AbsolutePath(const std::string& path) {
  const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<char> full(needed);
  const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  return std::string(full.data(), length);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return IsSeparator(last) || last == ':' ? folder + name : folder + "\\" + name;
}

std::string TemporaryFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return ".";
  std::string folder(buffer, length);
  if (folder.size() > 3 && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace platform
