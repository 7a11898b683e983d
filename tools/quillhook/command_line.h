// The command line of quillhook: which subcommand, with which values. command_line.cpp is the
// one file that knows the command-line library; it defines every subcommand's options and help
// texts and hands the chosen one over as a Command.
#pragma once

#include <optional>

#include "tools/quillhook/command.h"

namespace quillhook {

struct ParsedCommandLine {
  std::optional<Command> command;  // the chosen subcommand; none when parsing ended the run
  int exitCode = kExitSuccess;     // without a command: 0 the help was printed, else kExitUsage
};

// Parses argv. Help goes to standard output; a usage error is told on standard error.
ParsedCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace quillhook
