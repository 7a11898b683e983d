// quillhook-options-edit FILE: the dialog of `quillhook options edit` on Linux, in a program of
// its own so that quillhook links no toolkit (options_editor.h). It is started by quillhook
// only; its messages and exit codes are those of `options edit`.
#include <iostream>
#include <new>

#include "platform/errors.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options/dialog_backend.h"
#include "tools/quillhook/options/edit_option_file.h"
#include "tools/quillhook/options/options_command.h"

namespace quillhook {

void PrintError(std::string_view message) { std::cerr << "quillhook: " << message << '\n'; }

}  // namespace quillhook

int main(int argc, char** argv) {
  using namespace quillhook;
  if (argc != 2) {
    PrintError("usage: quillhook options edit FILE (quillhook-options-edit is started by quillhook)");
    return kExitUsage;
  }
  try {
    const OptionSetScope scope;
    return EditOptionFile(argv[1], MakeDialogBackend());
  } catch (const platform::Error& e) {
    PrintError(e.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    PrintError("out of memory");
    return kExitFailure;
  }
}
