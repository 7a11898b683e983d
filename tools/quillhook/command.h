// What main needs to know of a subcommand. Each subcommand lives in its own file and offers one
// factory that adds its parser to the main app; main lists the factories and runs the chosen one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace quillhook {

// Exit codes, the same for every subcommand.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the operation's own failure, as each subcommand says
inline constexpr int kExitTable = 2;    // a damaged line table (and, for some, no usable table)
inline constexpr int kExitUsage = 64;   // bad command line (kept apart from 2, which dump needs)

struct Command {
  CLI::App* app = nullptr;            // the subcommand's parser, owned by the main app
  std::function<int()> run;           // runs it after a successful parse; gives the exit code
  const std::string* file = nullptr;  // the executable it works on, to name it in messages
  int cannotReadExit = kExitFailure;  // exit code when that executable cannot be opened or read
};

using CommandFactory = Command (*)(CLI::App& parent);

Command AddAppendCommand(CLI::App& parent);
Command AddDumpCommand(CLI::App& parent);
Command AddLookupCommand(CLI::App& parent);
Command AddOptionsCommand(CLI::App& parent);
Command AddSymbolizeCommand(CLI::App& parent);
Command AddUsesCommand(CLI::App& parent);
Command AddVerifyCommand(CLI::App& parent);

// Writes "quillhook: <message>" to standard error.
void PrintError(std::string_view message);

}  // namespace quillhook
