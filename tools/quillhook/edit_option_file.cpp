#include "tools/quillhook/edit_option_file.h"

#include <iostream>
#include <memory>

#include "forms/backend.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/option_file.h"
#include "options/qh_option.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options_command.h"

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

int EditOptionFile(const std::string& file, std::unique_ptr<forms::Backend> backend) {
  options::LoadLogOptions(file);
  const auto installed = backend ? std::make_unique<forms::ScopedBackend>(*backend) : nullptr;
  const MessagesUnitScope messages;
  // Made after the backend, so its windows go before the toolkit does.
  options::TOptionsForm dialog;
  if (dialog.ShowModal() != forms::TModalResult::OK) {
    std::cout << "cancelled; " << file << " was left as it was\n";
    return kExitFailure;
  }
  // The file as it is now, with the person's changes: the dialog's whole set would undo what
  // another program changed while it was open.
  options::SaveOptionChanges(file, dialog.Shown(), options::CommittedOptions(), SayWhenWaiting(file));
  std::cout << "saved the option set into " << file << "\n";
  return kExitSuccess;
}

}  // namespace quillhook
