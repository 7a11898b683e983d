// MappedFile through a Win32 file mapping object and a view of it.
#include <windows.h>

#include "platform/files/input_file.h"
#include "platform/files/mapped_file.h"
#include "platform/win32_error.h"

namespace platform {

MappedFile MappedFile::MapOpened(const InputFile& file) {
  const std::string& path = file.path();
  // Two zero sizes make the mapping as long as the file is now. That fails for an empty file,
  // which Map never passes on.
  HANDLE mapping = CreateFileMappingA(AsHandle(file.handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) throw FileReadError(path, "cannot be mapped into memory: " + Win32ErrorText(GetLastError()));
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    // The error is kept first because CloseHandle may overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    throw FileReadError(path, "cannot be mapped into memory: " + Win32ErrorText(error));
  }
  return MappedFile(static_cast<const unsigned char*>(view), static_cast<std::size_t>(file.size()),
                    reinterpret_cast<std::intptr_t>(mapping));
}

MappedFile::~MappedFile() {
  // An empty file or a moved-from object has neither view nor mapping, hence the two tests.
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (mapping_ != 0) CloseHandle(AsHandle(mapping_));
}

}  // namespace platform
