// quillhook's command line: the subcommands in the order --help lists them, the parse, and the
// work it chose. Each family's options, help texts and exit codes are in its folder
// (command_line_parts.h); the subcommands receive their values as the plain structs of
// subcommands.h.
#include "tools/quillhook/command_line.h"

#include <algorithm>
#include <vector>

#include "tools/quillhook/command_line_parts.h"

namespace quillhook {
namespace {

// The subcommands, in the order --help lists them.
constexpr CommandEntry kCommands[] = {
    {"append",
     "Append the line table built from EXE's map file (EXE with its last three characters "
      "replaced by \"map\") and the DLL projects' map files to EXE, as the IDE does after a link.",
     AddAppendCommand},
    {"dump",
     "Show what the line table appended to EXE holds: modules, sections, entry counts, "
              "sizes, line and address ranges.",
     AddDumpCommand},
    {"export",
     "Write symbol files for crash-report services (Breakpad's text format) for EXE and the DLL "
      "projects, from their map files and PE headers.",
     AddExportCommand},
    {"lookup",
     "Show the module, source file and line of each ADDRESS, from the line table "
                "appended to EXE.",
     AddLookupCommand},
    {"options",
     "Show or change the logging option set of an option file.",
     AddOptionsCommand},
    {"symbolize",
     "Copy standard input to standard output, adding \" (Unit1.pas:29)\" after each address "
      "written 0001:00044F40, $00044F40 or 0x44F40 that the line table of EXE resolves.",
     AddSymbolizeCommand},
    {"uses",
     "Make a program's uses clause name the runtime unit (on) or not (off).",
     AddUsesCommand},
    {"verify",
     "Check that EXE carries exactly one line table, that it decodes, and that its records are "
      "exactly what 'append' would build from the maps as they are now.",
     AddVerifyCommand},
};

// A word where a subcommand is due that names none: CLI11 acts on --help before it looks at such
// a word, so without this check `quillhook nosuch --help` would print the top help and succeed.
// The message names the word and the help that lists the commands; empty when all is well.
std::string UnknownSubcommand(const CLI::App& app, int argc, char** argv) {
  const CLI::App* current = &app;
  std::string path = "quillhook";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto subcommands = current->get_subcommands(nullptr);
    if (subcommands.empty() || word.empty() || word[0] == '-') return "";
    const auto named = std::find_if(subcommands.begin(), subcommands.end(),
                                    [&](const CLI::App* sub) { return sub->check_name(word); });
    if (named == subcommands.end())
      return "no command named \"" + word + "\"; run '" + path + " --help' for the list";
    current = *named;
    path += " " + word;
  }
  return "";
}

// The work of the subcommand the parse chose, looked for in groups too.
const Command* Chosen(const std::vector<Subcommand>& subcommands) {
  for (const Subcommand& sub : subcommands) {
    if (sub.app->parsed()) return sub.subcommands.empty() ? &sub.command : Chosen(sub.subcommands);
  }
  return nullptr;  // not reached: a subcommand is required at every level
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  CLI::App app{
      "Builds the line table that maps code addresses to source lines from the linker's "
      "detailed map file, appends it to the executable, and reads it back.",
      "quillhook"};
  app.require_subcommand(1);
  // The library's own usage errors carry the prefix of every other message.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    return "quillhook: " + CLI::FailureMessage::simple(failed, error);
  });
  app.footer(
      "Exit codes: 0 success; 1 the subcommand's own failure (see its --help); 2 a damaged line "
      "table; 64 a bad command line.\nOutput, reports and errors alike: characters on a console; UTF-8 into "
      "a pipe or a file (on Windows with CR LF line ends).\nRun 'quillhook COMMAND --help' for a command's options.");

  // Only the subcommand the command line names is built whole (its options, checks and help):
  // the others are there by name and description, for the list of --help and for the check of
  // an unknown word, and cannot be chosen. Building every parser costs most of a start.
  const std::string_view named = argc > 1 ? argv[1] : "";
  std::vector<Subcommand> commands;
  for (const CommandEntry& entry : kCommands) {
    if (named == entry.name) commands.push_back(entry.Add(app));
    else app.add_subcommand(entry.name, entry.description);
  }

  if (const std::string unknown = UnknownSubcommand(app, argc, argv); !unknown.empty()) {
    PrintError(unknown);
    return {std::nullopt, kExitUsage};
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int printed = app.exit(e);  // help and version go to stdout, errors to stderr
    return {std::nullopt, printed == 0 ? kExitSuccess : kExitUsage};
  }
  if (const Command* chosen = Chosen(commands)) return {*chosen, kExitSuccess};
  return {std::nullopt, kExitUsage};
}

}  // namespace quillhook
