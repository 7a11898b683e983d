// quillhook: the line-table builder and its readers on the command line. Parses, runs the chosen
// subcommand and turns the typed errors of the libraries into messages and exit codes; all
// other work is in the <name>_command.cpp files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <vector>

#include "linetable/line_table.h"
#include "platform/errors.h"
#include "platform/files/file_size_limit.h"
#include "platform/stream_failure.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/json_text.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {

// Messages echo file names from the command line and names from files: escaped, they cannot
// drive the terminal.
void PrintError(std::string_view message) { std::cerr << "quillhook: " << EscapeControls(message) << '\n'; }

}  // namespace quillhook

namespace {

using namespace quillhook;

// The subcommands, in the order --help lists them.
constexpr CommandFactory kCommands[] = {
    AddAppendCommand,
    AddDumpCommand,
    AddLookupCommand,
    AddOptionsCommand,
    AddSymbolizeCommand,
    AddUsesCommand,
    AddVerifyCommand,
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

// On success, whether the report reached standard output: the work stays done, but a report that
// was lost (a full disk, /dev/full, a closed descriptor) makes the exit code a failure.
int CheckReport(int code) {
  if (code != kExitSuccess) return code;
  const std::optional<platform::StreamFailure> failed = platform::Flush(std::cout);
  if (!failed) return code;
  PrintError(std::string(StandardOutputError(*failed).what()) + "; the work is done, but its report was lost");
  return kExitFailure;
}

int RunCaught(const Command& command) {
  try {
    return command.run();
  } catch (const linetable::TableError& e) {
    PrintError(e.what());
    return kExitTable;
  } catch (const platform::FileOpenError& e) {
    PrintError(e.what());
    return command.cannotReadExit;
  } catch (const platform::FileReadError& e) {
    PrintError(e.what());
    return command.cannotReadExit;
  } catch (const platform::Error& e) {
    PrintError(e.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    PrintError(*command.file + ": out of memory");
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit the append is cut back, instead of the process being killed half way.
  platform::FailWritesPastFileSizeLimit();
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
      "table; 64 a bad command line.\nRun 'quillhook COMMAND --help' for a command's options.");

  std::vector<Command> commands;
  for (CommandFactory factory : kCommands) commands.push_back(factory(app));

  if (const std::string unknown = UnknownSubcommand(app, argc, argv); !unknown.empty()) {
    PrintError(unknown);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int printed = app.exit(e);  // help and version go to stdout, errors to stderr
    return printed == 0 ? CheckReport(kExitSuccess) : kExitUsage;
  }
  for (const Command& command : commands) {
    if (command.app->parsed()) return CheckReport(RunCaught(command));
  }
  return kExitUsage;  // not reached: a subcommand is required
}
