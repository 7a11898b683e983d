// Reads go to the bytes of the file as last read or written; each write reads the file again,
// edits the lines it concerns in that text and replaces the file atomically, so that changes
// another program made since the file was opened are kept (as with the system's own INI
// functions, which read the file on every call).
#include "platform/ini/ini_file.h"

#include <string>
#include <utility>

#include "platform/files/atomic_replace.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"

namespace platform {
namespace {

// The file's bytes, or nothing for a missing file. UTF-16 files (which Windows reads as such)
// are refused rather than misread byte by byte.
std::string LoadText(const std::string& path) {
  std::string text = ReadFileIfExists(path).value_or(std::string());
  if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                           (text[0] == '\xFE' && text[1] == '\xFF')))
    throw FileOpenError(path, "UTF-16 INI files are not supported");
  return text;
}

}  // namespace

IniFile::IniFile(std::string path) : document_(path, LoadText(path)) {}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Edit([&](IniDocument& document) { document.WriteString(section, key, value); });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Edit([&](IniDocument& document) { document.DeleteKey(section, key); });
}

void IniFile::EraseSection(std::string_view section) {
  Edit([&](IniDocument& document) { document.EraseSection(section); });
}

void IniFile::Edit(const std::function<void(IniDocument&)>& edit) {
  const std::string& path = document_.name();
  std::string current;
  try {
    current = LoadText(path);
  } catch (const FileOpenError& error) {
    throw WriteError(path, "cannot read the file before changing it: " + error.reason());
  }
  IniDocument changed(path, current);
  edit(changed);
  if (changed.bytes() != current) WriteFileAtomically(path, changed.bytes());
  document_ = std::move(changed);
}

}  // namespace platform
