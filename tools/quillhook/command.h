// What main needs to know of a subcommand: the work it runs and what names its file in messages.
// The command line (command_line.cpp) builds one from the parsed values; the work itself lives in
// the <name>_command.cpp files (subcommands.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillhook {

// Exit codes, the same for every subcommand.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the operation's own failure, as each subcommand says
inline constexpr int kExitTable = 2;    // a damaged line table (and, for some, no usable table)
inline constexpr int kExitUsage = 64;   // bad command line (kept apart from 2, which dump needs)

struct Command {
  std::function<int()> run;           // runs the subcommand's work; gives the exit code
  const std::string* file = nullptr;  // the executable it works on, to name it in messages
  int cannotReadExit = kExitFailure;  // exit code when that executable cannot be opened or read
};

// Writes "quillhook: <message>" to standard error, every control character in it escaped: for a
// message that holds names from the command line or from files.
void PrintError(std::string_view message);

// Writes "quillhook: <text>" to standard error as it stands, line breaks kept: for text of our
// own (a warning's words); any name from outside in it must have been escaped (EscapeControls).
void PrintOwnText(std::string_view text);

}  // namespace quillhook
