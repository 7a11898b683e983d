// The command lines of `quillhook options`: show, set, reset and edit.
#include "tools/quillhook/command_line_parts.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// The footer's last line, the same for every options subcommand.
constexpr const char* kOptionsExitCodes =
    "Exit codes: 0 success; 1 the file cannot be read or written (the message names it); 64 a bad "
    "command line.";

// CLI11 fills the shared OptionsShowOptions while parsing; the returned function reads it when the
// command runs.
Subcommand AddOptionsShowCommand(CLI::App* app) {
  // The parser keeps references to these fields and writes them after this function has returned,
  // so they must live on the heap. The lambda's copy of the pointer keeps them alive.
  auto options = std::make_shared<OptionsShowOptions>();
  app->add_option("file", options->file, "the option file (a project's .dof, the host's DefProj.dof...)")->required();
  app->add_flag("--json", options->json, "one JSON object instead of one line per key");
  app->footer(std::string("Values that came from a default (a missing key, or one that is not an "
                          "integer) are marked \"(default)\"; a missing file gives the defaults.\n") +
              kOptionsExitCodes);
  // The last member points into the block the lambda owns, so it is valid only while a copy of
  // that lambda exists.
  return {app, {[options] { return RunOptionsShow(*options); }, &options->file}};
}

// The words of `options set`: the lists only receive them; the changes are taken from the parse
// in command-line order, each with the option it came with.
struct SetWords {
  std::vector<std::string> assignments, ignore, unignore, dll, removeDll;
  std::string messageFile;
  // Keyed by the address of the option that add_option returned. An option without an entry here,
  // such as "file", yields no change.
  std::map<const CLI::Option*, SetArgument> arguments;
};

// Rebuilds the order across options, which the separate lists lose. For `a.dof --dll A X=1 --dll
// B` the parse order is file, dll, assignments, dll; file is skipped and the result is (AddDll,
// A), (Assignment, X=1), (AddDll, B).
std::vector<std::pair<SetArgument, std::string>> InCommandLineOrder(const CLI::App& app, const SetWords& words) {
  std::vector<std::pair<SetArgument, std::string>> arguments;
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app.parse_order()) {
    const std::vector<std::string>& results = option->results();
    // parse_order() names an option once for each value it took, so its nth appearance pairs with
    // its nth result. A new map entry starts at 0.
    const std::size_t index = used[option]++;
    const auto argument = words.arguments.find(option);
    // The size test guards the indexing below; the other drops options that make no change.
    if (index >= results.size() || argument == words.arguments.end()) continue;
    arguments.emplace_back(argument->second, results[index]);
  }
  return arguments;
}

// Parsing fills the word lists, then the callback turns them into options->arguments, which
// RunOptionsSet reads. The callback has to come first, or the run would see no changes.
Subcommand AddOptionsSetCommand(CLI::App* app) {
  auto options = std::make_shared<OptionsSetOptions>();
  // Only the parse callback holds these. The run function can do without them because
  // InCommandLineOrder copies the strings out.
  auto words = std::make_shared<SetWords>();
  app->add_option("file", options->file, "the option file; created when missing")->required();
  words->arguments[app->add_option(
      "assignments", words->assignments,
      "NAME=VALUE: a key as the file spells it (letter case aside), e.g. \"Send Email=on\", "
      "\"Errors Number=100\", \"Email Address=dev@example.org\"")] = SetArgument::Assignment;
  // A list option would otherwise go on taking the words after it: in `--ignore EAbort "Send
  // Email=on"` the assignment would become a second type. With one value for each use, it falls to
  // the positional list.
  words->arguments[app->add_option("--ignore", words->ignore,
                                   "TYPE[=MESSAGE]: ignore an exception type (or change its message)")
                       ->allow_extra_args(false)] = SetArgument::Ignore;
  words->arguments[app->add_option("--unignore", words->unignore, "TYPE: stop ignoring it")
                       ->allow_extra_args(false)] = SetArgument::Unignore;
  words->arguments[app->add_option("--dll", words->dll, "PROJECT: add a DLL project unless listed")
                       ->allow_extra_args(false)] = SetArgument::AddDll;
  words->arguments[app->add_option("--remove-dll", words->removeDll, "PROJECT: take it off the list")
                       ->allow_extra_args(false)] = SetArgument::RemoveDll;
  // Bound to a single string, not a list, so it takes one value without allow_extra_args(false).
  words->arguments[app->add_option("--email-message-file", words->messageFile,
                                   "F: the e-mail message becomes the lines of F (\"-\": standard input)")] =
      SetArgument::MessageFile;
  // Spelled out here because the codes cover more than the shared text says: 1 includes the
  // message file, 64 a bad name or value.
  app->footer(
      "Changes apply in the order given. Booleans take 1/0, true/false, on/off; integers are "
      "decimal. Types and projects match without regard to letter case. Nothing is written when "
      "a change is bad.\n"
      "Exit codes: 0 saved; 1 a file cannot be read or written (the message names it); 64 a bad "
      "command line, a name or a value.");
  // Runs once `set` is parsed, before its work.
  app->callback([app, options, words] { options->arguments = InCommandLineOrder(*app, *words); });
  return {app, {[options] { return RunOptionsSet(*options); }, &options->file}};
}

Subcommand AddOptionsResetCommand(CLI::App* app) {
  // The file name is the only word, so a shared string replaces an options struct; the lambda
  // below keeps it alive for the parser.
  auto file = std::make_shared<std::string>();
  app->add_option("file", *file, "the option file; created when missing")->required();
  app->footer(std::string("The file's other sections and lines keep their bytes.\n") + kOptionsExitCodes);
  return {app, {[file] { return RunOptionsReset(*file); }, file.get()}};
}

Subcommand AddOptionsEditCommand(CLI::App* app) {
  auto file = std::make_shared<std::string>();
  app->add_option("file", *file, "the option file; a missing one starts from the defaults")->required();
  // Code 1 also stands for a cancelled dialog here, so the shared exit code text does not fit.
  app->footer(
      "Without the IDE there is no project: DLL projects are kept as full paths and \"Default\" "
      "saves nothing more. Needs a display.\n"
      "Exit codes: 0 OK, the option set was saved into FILE; 1 cancelled (FILE untouched), or FILE "
      "cannot be read or written, or there is no display (the message says which); 64 a bad "
      "command line.");
  return {app, {[file] { return RunOptionsEdit(*file); }, file.get()}};
}

// The options subcommands, in the order --help lists them.
constexpr CommandEntry kOptionsCommands[] = {
    {"show",
     "Print the option set as it loads from FILE.",
     AddOptionsShowCommand},
    {"set",
     "Change options of FILE and save it.",
     AddOptionsSetCommand},
    {"reset",
     "Save the default option set into FILE.",
     AddOptionsResetCommand},
    {"edit",
     "Edit the option set of FILE in the options dialog; OK saves it into FILE.",
     AddOptionsEditCommand},
};

}  // namespace

// The group does no work of its own: its run part stays empty and the parsed subcommand supplies
// the function.
Subcommand AddOptionsCommand(CLI::App* app) {
  app->require_subcommand(1);
  app->footer(std::string("Run 'quillhook options COMMAND --help' for a command's options.\n") + kOptionsExitCodes);
  Subcommand group{app, {}};
  // Table order is the order of registration, and so of the help list.
  for (const CommandEntry& entry : kOptionsCommands) group.subcommands.push_back(entry.Add(*app));
  return group;
}

}  // namespace quillhook
