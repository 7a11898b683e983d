// quillhook options edit FILE: the option set of an option file in the options dialog, as a
// person edits it without the IDE. There is no host here, so DLL projects are kept as full
// paths and OK makes no default save: OK saves into FILE, Cancel (Esc, the close box) writes
// nothing.
#include "tools/quillhook/options/options_command.h"
#include "tools/quillhook/options/options_editor.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {

int RunOptionsEdit(const std::string& file) {
  const OptionSetScope scope;
  return RunOptionsEditor(file);
}

}  // namespace quillhook
