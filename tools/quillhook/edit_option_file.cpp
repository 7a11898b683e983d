#include "tools/quillhook/edit_option_file.h"

#include <iostream>
#include <memory>

#include "forms/backend.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/qh_option.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/dialog_backend.h"

namespace quillhook {
namespace {

// The entry dialog's unit, for as long as the options dialog may open it.
struct MessagesUnitScope {
  MessagesUnitScope() { options::QhMessagesStartup(); }
  ~MessagesUnitScope() { options::QhMessagesShutdown(); }
  MessagesUnitScope(const MessagesUnitScope&) = delete;
  MessagesUnitScope& operator=(const MessagesUnitScope&) = delete;
};

}  // namespace

int EditOptionFile(const std::string& file) {
  options::LoadLogOptions(file);
  const std::unique_ptr<forms::Backend> backend = MakeDialogBackend();
  const auto installed = backend ? std::make_unique<forms::ScopedBackend>(*backend) : nullptr;
  const MessagesUnitScope messages;
  // Made after the backend, so its windows go before the toolkit does.
  options::TOptionsForm dialog;
  forms::TModalResult result;
  try {
    result = dialog.ShowModal();
  } catch (const forms::NoDisplayError& e) {
    PrintError(std::string("options edit: ") + e.what());
    return kExitFailure;
  }
  if (result != forms::TModalResult::OK) {
    std::cout << "cancelled; " << file << " was left as it was\n";
    return kExitFailure;
  }
  options::SaveLogOptions(file);
  std::cout << "saved the option set into " << file << "\n";
  return kExitSuccess;
}

}  // namespace quillhook
