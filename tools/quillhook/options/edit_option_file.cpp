#include "tools/quillhook/options/edit_option_file.h"

#include <iostream>
#include <map>
#include <memory>

#include "forms/backend.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/option_file.h"
#include "options/qh_option.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options/options_command.h"
#include "tools/quillhook/options/typed_text.h"

namespace quillhook {
namespace {

// The entry dialog's unit, for as long as the options dialog may open it.
struct MessagesUnitScope {
  MessagesUnitScope() { options::QhMessagesStartup(); }
  ~MessagesUnitScope() { options::QhMessagesShutdown(); }
  MessagesUnitScope(const MessagesUnitScope&) = delete;
  MessagesUnitScope& operator=(const MessagesUnitScope&) = delete;
};

// The option set's texts as the dialog's controls take them (typed_text.h), and back after OK.
// A text the dialog gives back as it was shown keeps its bytes in the file.
class DialogTexts {
 public:
  DialogTexts() {
    ForEachText([&](std::string& text) {
      std::string shown = TypedTextOfFile(text);
      original_.emplace(shown, text);
      text = std::move(shown);
    });
  }
  void Commit() {
    ForEachText([&](std::string& text) {
      const auto found = original_.find(text);
      text = found != original_.end() ? found->second : FileTextOfTyped(text);
    });
  }
  // `set`, an option set as the dialog holds it, with its texts in the file's bytes as Commit
  // gives them; the committed set is left as it was.
  options::OptionSet InFileBytes(const options::OptionSet& set) {
    const options::CommittedOptionsRestorer restorer;
    options::CommitOptions(set);
    Commit();
    return options::CommittedOptions();
  }

 private:
  template <class Each>
  static void ForEachText(Each each) {
    each(options::EMailAddress);
    each(options::EMailObject);
    for (options::TStringList* list :
         {options::RealTypeString, options::RealMessageString, options::RealDLLString, options::EMailMessage}) {
      for (int i = 0; i < list->Count(); ++i) {
        std::string text = list->Get(i);
        each(text);
        list->Put(i, std::move(text));
      }
    }
  }
  std::map<std::string, std::string> original_;
};

}  // namespace

int EditOptionFile(const std::string& file, std::unique_ptr<forms::Backend> backend) {
  options::LoadLogOptions(file);
  DialogTexts texts;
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
  // The file as it is now, with the person's changes: the dialog's whole set would undo what
  // another program changed while it was open. What the dialog showed and what it holds at OK
  // are compared in the file's bytes, as the file holds them.
  const options::OptionSet shown = texts.InFileBytes(dialog.Shown());
  texts.Commit();
  options::SaveOptionChanges(file, shown, options::CommittedOptions(), SayWhenWaiting(file));
  std::cout << "saved the option set into " << file << "\n";
  return kExitSuccess;
}

}  // namespace quillhook
