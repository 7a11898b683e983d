// quillhook options show|set|reset FILE: the logging option set of an option file (the section
// "Errantscribe", beside the host's own sections), for build servers that have no IDE. Loads and
// saves go through LoadLogOptions and SaveLogOptions of the option set's unit.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/ini/ini_file.h"
#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/files/whole_file.h"
#include "tools/quillhook/options/option_report.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options/options_command.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// What the file holds for a list count that loads as something else: a negative count is an
// empty list, which show says instead of printing a plain 0.
std::map<std::string, std::string> CountNotes(const std::string& file) {
  std::map<std::string, std::string> notes;
  const platform::IniSectionValues values =
      platform::IniFile(file).document().SectionValues(options::kOptionSection);
  for (const options::OptionKey& row : options::kOptionKeys) {
    if (row.form != options::KeyForm::Count) continue;
    if (const std::optional<std::int32_t> count = values.FindInteger(row.name); count && *count < 0)
      notes[std::string(row.name)] = "the file holds " + std::to_string(*count) + ", read as an empty list";
  }
  return notes;
}

}  // namespace

void CheckSaveTarget(const std::string& file) {
  if (platform::IsFolder(file)) throw platform::FileOpenError(file, "is a folder, not an option file");
  const std::string folder(platform::FolderPart(file));
  if (!folder.empty() && !platform::IsFolder(folder))
    throw platform::FileOpenError(file, "the folder " + folder + " does not exist");
}

int RunOptionsShow(const OptionsShowOptions& options) {
  const OptionSetScope scope;
  if (!platform::ReadFileIfExists(options.file))
    PrintError(options.file + ": no such file; these are the defaults");
  const std::vector<std::string> defaulted = options::LoadOptionFile(options.file);
  std::cout << (options.json ? OptionsJson() : OptionsText(defaulted, CountNotes(options.file)));
  return kExitSuccess;
}

int RunOptionsReset(const std::string& file) {
  const OptionSetScope scope;
  CheckSaveTarget(file);
  options::ClearLogOptions();
  options::SaveOptionFile(file, SayWhenWaiting(file));
  return kExitSuccess;
}

}  // namespace quillhook
