// quillhook options edit FILE: the option set of an option file in the options dialog, as a
// person edits it without the IDE. There is no host here, so DLL projects are kept as full
// paths and OK makes no default save: OK saves into FILE, Cancel (Esc, the close box) writes
// nothing.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "forms/backend.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/qh_option.h"
#include "tools/quillhook/dialog_backend.h"
#include "tools/quillhook/options_command.h"

namespace quillhook {
namespace {

// The entry dialog's unit, for as long as the options dialog may open it.
struct MessagesUnitScope {
  MessagesUnitScope() { qhmessages::UnitStartup(); }
  ~MessagesUnitScope() { qhmessages::UnitShutdown(); }
  MessagesUnitScope(const MessagesUnitScope&) = delete;
  MessagesUnitScope& operator=(const MessagesUnitScope&) = delete;
};

int EditOptionFile(const std::string& file) {
  qhoption::LoadLogOptions(file);
  const std::unique_ptr<forms::Backend> backend = MakeDialogBackend();
  const auto installed = backend ? std::make_unique<forms::ScopedBackend>(*backend) : nullptr;
  const MessagesUnitScope messages;
  // Made after the backend, so its windows go before the toolkit does.
  qhoption::TOptionsForm dialog;
  if (dialog.ShowModal() != forms::TModalResult::OK) {
    std::cout << "cancelled; " << file << " was left as it was\n";
    return kExitFailure;
  }
  qhoption::SaveLogOptions(file);
  std::cout << "saved the option set into " << file << "\n";
  return kExitSuccess;
}

}  // namespace

Command AddOptionsEditCommand(CLI::App& options, std::string& file) {
  CLI::App* app = options.add_subcommand(
      "edit", "Edit the option set of FILE in the options dialog; OK saves it into FILE.");
  app->add_option("file", file, "the option file; a missing one starts from the defaults")->required();
  app->footer(
      "Without the IDE there is no project: DLL projects are kept as full paths and \"Default\" "
      "saves nothing more. Needs a display.\n"
      "Exit codes: 0 OK, the option set was saved into FILE; 1 cancelled (FILE untouched), or FILE "
      "cannot be read or written, or there is no display (the message says which); 64 a bad "
      "command line.");
  return {app, [&file] { return EditOptionFile(file); }, &file};
}

}  // namespace quillhook
