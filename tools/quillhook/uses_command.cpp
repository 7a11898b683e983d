// quillhook uses on|off PROGRAM.dpr: makes a program's uses clause agree with logging on or off,
// as the add-in does before each compile, for builds that run outside the IDE.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "addin/uses_file.h"
#include "tools/quillhook/command.h"

namespace quillhook {
namespace {

struct UsesOptions {
  std::string state;
  std::string program;
};

int RunUses(const UsesOptions& options) {
  const bool activate = options.state == "on";
  const addin::UsesFileOutcome outcome = addin::UpdateUsesClauseInFile(options.program, activate);
  std::cout << options.program << ": " << addin::DescribeUsesFileOutcome(outcome) << '\n';
  return kExitSuccess;
}

}  // namespace

Command AddUsesCommand(CLI::App& parent) {
  auto options = std::make_shared<UsesOptions>();
  CLI::App* app = parent.add_subcommand(
      "uses", "Make a program's uses clause name the runtime unit (on) or not (off).");
  app->add_option("state", options->state, "on: logging on, the unit is named; off: taken out")
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  app->add_option("program", options->program, "the program source (.dpr), edited in place")
      ->required();
  app->footer(
      "The file is replaced atomically and keeps every other byte. Units, libraries, packages and "
      "programs without a uses clause are left as they are.\n"
      "Exit codes: 0 the clause agrees (edited, or already so, or nothing to edit); 1 the file "
      "cannot be read or written; 64 a bad command line.");
  return {app, [options] { return RunUses(*options); }, &options->program, kExitFailure};
}

}  // namespace quillhook
