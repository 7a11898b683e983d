// quillhook options show|set|reset FILE: the logging option set of an option file (the section
// "Errantscribe", beside the host's own sections), for build servers that have no IDE. Loads and
// saves go through LoadLogOptions and SaveLogOptions of the option set's unit.
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/ini/ini_file.h"
#include "platform/files/whole_file.h"
#include "tools/quillhook/option_report.h"
#include "tools/quillhook/options_command.h"

namespace quillhook {
namespace {

// The subcommands, in the order --help lists them.
constexpr OptionsCommandFactory kOptionsCommands[] = {
    AddOptionsShowCommand,
    AddOptionsSetCommand,
    AddOptionsResetCommand,
    AddOptionsEditCommand,
};

constexpr const char* kExitCodes =
    "Exit codes: 0 success; 1 the file cannot be read or written (the message names it); 64 a bad "
    "command line.";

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

Command AddOptionsShowCommand(CLI::App& options, std::string& file) {
  auto json = std::make_shared<bool>(false);
  CLI::App* app = options.add_subcommand("show", "Print the option set as it loads from FILE.");
  app->add_option("file", file, "the option file (a project's .dof, the host's DefProj.dof...)")->required();
  app->add_flag("--json", *json, "one JSON object instead of one line per key");
  app->footer(std::string("Values that came from a default (a missing key, or one that is not an "
                          "integer) are marked \"(default)\"; a missing file gives the defaults.\n") +
              kExitCodes);
  return {app, [json, &file] {
            if (!platform::ReadFileIfExists(file))
              PrintError(file + ": no such file; these are the defaults");
            const std::vector<std::string> defaulted = options::LoadOptionFile(file);
            std::cout << (*json ? OptionsJson() : OptionsText(defaulted, CountNotes(file)));
            return kExitSuccess;
          },
          &file};
}

Command AddOptionsResetCommand(CLI::App& options, std::string& file) {
  CLI::App* app = options.add_subcommand("reset", "Save the default option set into FILE.");
  app->add_option("file", file, "the option file; created when missing")->required();
  app->footer(std::string("The file's other sections and lines keep their bytes.\n") + kExitCodes);
  return {app, [&file] {
            options::ClearLogOptions();
            options::SaveLogOptions(file);
            return kExitSuccess;
          },
          &file};
}

Command AddOptionsCommand(CLI::App& parent) {
  auto file = std::make_shared<std::string>();
  CLI::App* app = parent.add_subcommand(
      "options", "Show or change the logging option set of an option file.");
  app->require_subcommand(1);
  app->footer(std::string("Run 'quillhook options COMMAND --help' for a command's options.\n") + kExitCodes);
  auto commands = std::make_shared<std::vector<Command>>();
  for (OptionsCommandFactory factory : kOptionsCommands) commands->push_back(factory(*app, *file));
  return {app,
          [commands, file] {
            const OptionSetScope scope;
            for (const Command& command : *commands)
              if (command.app->parsed()) return command.run();
            return kExitUsage;  // not reached: a subcommand is required
          },
          file.get(), kExitFailure};
}

}  // namespace quillhook
