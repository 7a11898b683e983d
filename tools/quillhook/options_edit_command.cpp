// quillhook options edit FILE: the option set of an option file in the options dialog, as a
// person edits it without the IDE. There is no host here, so DLL projects are kept as full
// paths and OK makes no default save: OK saves into FILE, Cancel (Esc, the close box) writes
// nothing.
#include <CLI/CLI.hpp>

#include "tools/quillhook/options_command.h"
#include "tools/quillhook/options_editor.h"

namespace quillhook {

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
  return {app, [&file] { return RunOptionsEditor(file); }, &file};
}

}  // namespace quillhook
