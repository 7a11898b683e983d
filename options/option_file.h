// Loading and saving the committed option set as the section "Errantscribe" of an option file
// (the work behind LoadLogOptions and SaveLogOptions, with what the command line needs besides).
//
// The section holds the keys of option_keys.h. A message with line breaks is stored so that
// readers that know only those keys still see its first line, and so that it loads back byte
// for byte here; see the continuation key in option_file.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/ini/ini_document.h"

namespace options {

// A section that cannot be loaded: a list count beyond kMaxListEntries (a damaged file; loading
// it would exhaust memory). The option set is left as it was.
class OptionFileError : public platform::Error {
 public:
  using platform::Error::Error;
};

// The most entries a list count of the section may announce.
inline constexpr int kMaxListEntries = 100000;

// Replaces the committed option set with the section read from `file` (the name in messages):
// each key's default where it is missing or not an integer. Returns the keys whose value came
// from a default, in file order ("Activate", "T2"). Throws OptionFileError before changing
// anything.
std::vector<std::string> LoadOptions(const platform::IniDocument& file);

// Writes the committed option set into `file` as SaveLogOptions does: the section is erased
// first unless its "Count" reads as -1 (or is missing), then every key is written in order.
// Throws platform::UnstorableTextError naming the key before changing anything when a text
// cannot be stored.
void SaveOptions(platform::IniDocument& file);

// LoadLogOptions, returning what LoadOptions returns; a missing file gives the defaults.
std::vector<std::string> LoadOptionFile(const std::string& path);
// SaveLogOptions: the file is replaced once, or left byte for byte as it was. Holds the file's
// ReplaceLock from its read to its replace.
void SaveOptionFile(const std::string& path);
// Load, change, save as one step that holds the file's ReplaceLock from the load to the save,
// so that a concurrent change by another of our programs is read first and kept: loads the
// option set from `path`, runs `change` on the committed set, and saves it.
void EditOptionFile(const std::string& path, const std::function<void()>& change);

}  // namespace options
