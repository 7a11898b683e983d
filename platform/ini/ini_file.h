// INI-style files, read the way Windows' private-profile functions read them and written
// in place: every line the write does not concern keeps its bytes and position, and the file
// is replaced atomically (temporary file beside it, flush, rename), so a failed write leaves
// the old file whole. Names and values that could not be read back as written are never
// stored as they stand. Integer and Boolean reads follow the host's INI class. The reading and
// editing rules are those of IniDocument (ini_document.h); reads go to document().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/ini/ini_document.h"

namespace platform {

class QH_PLATFORM_API IniFile {
 public:
  // Reads the file if it exists; a missing file is an empty one. A file that exists but
  // cannot be read is a FileOpenError.
  explicit IniFile(std::string path);

  const std::string& path() const { return document_.name(); }
  // The file as last read or written, for reading (IniDocument's reads).
  const IniDocument& document() const { return document_; }

  // Each write changes the file on disk at once (like the host's INI class) and throws
  // WriteError (path and reason) when it cannot; the file then stays as it was.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // All or nothing: reads the file again (keeping what another program changed since), lets
  // `edit` read and change its text in memory, and replaces the file once with the result
  // when it differs. When `edit` throws, or the write fails, the file stays as it was.
  void Edit(const std::function<void(IniDocument&)>& edit);

 private:
  IniDocument document_;  // the file as last read or written
};

}  // namespace platform
