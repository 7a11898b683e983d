// An INI document: the text of an INI file in memory, read the way Windows' private-profile
// functions read it and edited in place: every line an edit does not concern keeps its bytes
// and position. Built on the line reader (ini_lines.h); IniFile (ini_file.h) puts a file's bytes
// into one of these, and a batch of edits on it becomes one write of the file.
// Names and values that could not be read back as written are refused (UnstorableTextError)
// before the text changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/export.h"

namespace platform {

// A key and the value to give it (IniDocument::WriteValues).
struct IniValue {
  std::string key;
  std::string value;
};

// The readable keys of one section (the first of each name), looked up by name without going
// over the text again: for readers of many keys.
class QH_PLATFORM_API IniSectionValues {
 public:
  explicit IniSectionValues(const std::vector<IniValue>& values);

  // The value a reader sees; nullopt for a missing key. Key names are trimmed and match
  // without regard to ASCII letter case, as in IniDocument.
  std::optional<std::string_view> Find(std::string_view key) const;
  // The value read as an integer the way IniDocument::ReadInteger reads it; nullopt when the key
  // is missing or its value is not an integer.
  std::optional<std::int32_t> FindInteger(std::string_view key) const;

 private:
  std::unordered_map<std::string, std::string> values_;  // by the name with letters folded
};

class QH_PLATFORM_API IniDocument {
 public:
  // `name` names the file in error messages.
  IniDocument(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& name() const { return name_; }
  const std::string& bytes() const { return bytes_; }

  // Reads. Section and key names are trimmed of blanks and match without regard to ASCII
  // letter case; a default's trailing spaces are dropped, as Windows drops them.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Key names of a section, in file order (first of each name).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Every readable key of a section with the value a reader sees, in file order (first of each
  // name): one pass over the text, for readers of many keys.
  std::vector<IniValue> ReadSectionValues(std::string_view section) const;
  IniSectionValues SectionValues(std::string_view section) const {
    return IniSectionValues(ReadSectionValues(section));
  }

  // Edits. Each checks all its names and values first and changes nothing when one of them
  // cannot be stored.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // The same as a WriteString for each entry in order, in one pass over the text.
  void WriteValues(std::string_view section, const std::vector<IniValue>& values);
  void DeleteKey(std::string_view section, std::string_view key);
  // Every line of each named key of the section goes, in one pass.
  void DeleteKeys(std::string_view section, const std::vector<std::string>& keys);
  void EraseSection(std::string_view section);

 private:
  std::string name_;
  std::string bytes_;
};

}  // namespace platform
