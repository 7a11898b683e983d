// The pieces of quillhook's command line that its parts share: a subcommand's parser and its
// work, the entries --help lists, and the functions that fill in each subcommand's options, help
// texts and exit codes (each family's in its folder: build_steps/, tables/, options/). Only the
// command line's own files include this header, and with it CLI11 (a header-only library that
// costs a translation unit many seconds to compile; the build compiles the four as one unity file).
#pragma once

#include <CLI/CLI.hpp>

#include <vector>

#include "tools/quillhook/build_steps/build_inputs.h"
#include "tools/quillhook/command.h"

namespace quillhook {

// A subcommand's parser and its work; a group of subcommands (options) has them instead of work.
struct Subcommand {
  CLI::App* app = nullptr;
  Command command;
  std::vector<Subcommand> subcommands = {};
};

// A subcommand as its parent lists it, and what fills in its options, help and work.
struct CommandEntry {
  const char* name;
  const char* description;
  Subcommand (*fill)(CLI::App* app);

  // The subcommand, whole.
  Subcommand Add(CLI::App& parent) const { return fill(parent.add_subcommand(name, description)); }
};

// append, uses and verify (build_steps/build_steps_command_line.cpp).
Subcommand AddAppendCommand(CLI::App* sub);
Subcommand AddUsesCommand(CLI::App* app);
Subcommand AddVerifyCommand(CLI::App* sub);
// dump, export, lookup and symbolize (tables/tables_command_line.cpp).
Subcommand AddDumpCommand(CLI::App* sub);
Subcommand AddExportCommand(CLI::App* sub);
Subcommand AddLookupCommand(CLI::App* sub);
Subcommand AddSymbolizeCommand(CLI::App* sub);
// options and its subcommands (options/options_command_line.cpp).
Subcommand AddOptionsCommand(CLI::App* app);

// --dll and --host-version, the same for append, verify and export.
void AddBuildInputOptions(CLI::App& sub, BuildInputs& inputs);

}  // namespace quillhook
