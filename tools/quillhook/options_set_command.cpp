// quillhook options set FILE [NAME=VALUE]... [--ignore TYPE[=MESSAGE]]... [--unignore TYPE]...
//   [--dll PROJECT]... [--remove-dll PROJECT]... [--email-message-file F]
// Loads FILE (missing: the defaults), applies the changes in command-line order and saves it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "options/option_file.h"
#include "options/qh_option.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"
#include "tools/quillhook/option_changes.h"
#include "tools/quillhook/options_command.h"

namespace quillhook {
namespace {

struct SetOptions {
  std::vector<std::string> assignments, ignore, unignore, dll, removeDll;
  std::string messageFile;
  CLI::Option* assignmentsOption = nullptr;
  CLI::Option* ignoreOption = nullptr;
  CLI::Option* unignoreOption = nullptr;
  CLI::Option* dllOption = nullptr;
  CLI::Option* removeDllOption = nullptr;
  CLI::Option* messageFileOption = nullptr;
};

// The lines of the message file, or of standard input for "-". A zero byte is no text: the
// error names the file it came from.
std::string MessageFileText(const std::string& path) {
  std::optional<std::string> text;
  if (path == "-") {
    std::ostringstream in;
    in << std::cin.rdbuf();
    if (std::cin.bad()) throw platform::FileReadError("standard input", "cannot be read");
    text = std::move(in).str();
  } else {
    text = platform::ReadFileIfExists(path);
  }
  const std::string name = path == "-" ? "standard input" : path;
  if (!text) throw platform::FileOpenError(name, "no such file");
  if (const std::size_t zero = text->find('\0'); zero != std::string::npos)
    throw platform::FileReadError(name, "holds a zero byte at offset " + std::to_string(zero) +
                                            "; a message is lines of text");
  return std::move(*text);
}

// The words of the command line that made `change`, for what set says about it.
std::string Spelled(const OptionChange& change) {
  return (change.kind == OptionChangeKind::Unignore ? "--unignore " : "--remove-dll ") + change.key;
}

// Every change in the order the command line gives them, checked.
std::vector<OptionChange> Changes(const SetOptions& options, const CLI::App& app) {
  std::vector<OptionChange> changes;
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app.parse_order()) {
    const std::vector<std::string>& results = option->results();
    const std::size_t index = used[option]++;
    if (index >= results.size()) continue;
    const std::string& value = results[index];
    if (option == options.assignmentsOption) changes.push_back(ParseAssignment(value));
    else if (option == options.ignoreOption) changes.push_back(ParseIgnore(value));
    else if (option == options.unignoreOption) changes.push_back(ParseListItem(OptionChangeKind::Unignore, value));
    else if (option == options.dllOption) changes.push_back(ParseListItem(OptionChangeKind::AddDll, value));
    else if (option == options.removeDllOption) changes.push_back(ParseListItem(OptionChangeKind::RemoveDll, value));
    else if (option == options.messageFileOption)
      changes.push_back({OptionChangeKind::EMailMessage, "", MessageFileText(value)});
  }
  return changes;
}

}  // namespace

Command AddOptionsSetCommand(CLI::App& options, std::string& file) {
  auto set = std::make_shared<SetOptions>();
  CLI::App* app = options.add_subcommand("set", "Change options of FILE and save it.");
  app->add_option("file", file, "the option file; created when missing")->required();
  set->assignmentsOption = app->add_option(
      "assignments", set->assignments,
      "NAME=VALUE: a key as the file spells it (letter case aside), e.g. \"Send Email=on\", "
      "\"Errors Number=100\", \"Email Address=dev@example.org\"");
  set->ignoreOption = app->add_option("--ignore", set->ignore,
                                      "TYPE[=MESSAGE]: ignore an exception type (or change its message)")
                          ->allow_extra_args(false);
  set->unignoreOption = app->add_option("--unignore", set->unignore, "TYPE: stop ignoring it")->allow_extra_args(false);
  set->dllOption = app->add_option("--dll", set->dll, "PROJECT: add a DLL project unless listed")->allow_extra_args(false);
  set->removeDllOption = app->add_option("--remove-dll", set->removeDll, "PROJECT: take it off the list")->allow_extra_args(false);
  set->messageFileOption = app->add_option("--email-message-file", set->messageFile,
                                           "F: the e-mail message becomes the lines of F (\"-\": standard input)");
  app->footer(
      "Changes apply in the order given. Booleans take 1/0, true/false, on/off; integers are "
      "decimal. Types and projects match without regard to letter case. Nothing is written when "
      "a change is bad.\n"
      "Exit codes: 0 saved; 1 a file cannot be read or written (the message names it); 64 a bad "
      "command line, a name or a value.");
  return {app, [set, app, &file] {
            std::vector<OptionChange> changes;
            try {
              changes = Changes(*set, *app);
            } catch (const OptionUsageError& error) {
              PrintError(std::string("options set: ") + error.what());
              return kExitUsage;
            }
            // Locked from the load to the save: a concurrent set waits and starts from this result.
            std::vector<std::string> unlisted;
            options::EditOptionFile(file, [&] {
              for (const OptionChange& change : changes)
                if (ApplyChange(change) == ChangeOutcome::NotListed) unlisted.push_back(Spelled(change));
            });
            for (const std::string& words : unlisted)
              PrintError("options set: " + words + ": not listed in " + file + "; nothing to take out");
            return kExitSuccess;
          },
          &file};
}

}  // namespace quillhook
