// INI-style files, read the way Windows' private-profile functions read them and written
// in place: every line the write does not concern keeps its bytes and position, and the file
// is replaced atomically (temporary file beside it, flush, rename), so a failed write leaves
// the old file whole. Names and values that could not be read back as written are never
// stored as they stand. Integer and Boolean reads follow the host's INI class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

class QH_PLATFORM_API IniFile {
 public:
  // Reads the file if it exists; a missing file is an empty one. A file that exists but
  // cannot be read is a FileOpenError.
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Key names of a section, in file order (first of each name).
  std::vector<std::string> ReadSection(std::string_view section) const;

  // Each write changes the file on disk at once (like the host's INI class) and throws
  // WriteError (path and reason) when it cannot; the file then stays as it was.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

 private:
  // Reads the file again, applies `edit` to its text and writes the result when it differs.
  void Update(const std::function<std::string(const std::string&)>& edit);

  std::string path_;
  std::string text_;  // the file's bytes as last read or written
};

}  // namespace platform
