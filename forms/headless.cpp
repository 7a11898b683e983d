/*
 * Plays the user's part from queued answers. A modal run or an open dialog first records what it
 * was given, then takes the front entry of its queue, and cancels when there is none. Message
 * boxes are answered by the platform's installed ones instead.
 */
#include "forms/headless.h"

#include "forms/controls.h"

namespace forms {

std::unique_ptr<Peer> HeadlessBackend::CreatePeer(TControl&, Peer*) { return nullptr; }

TModalResult HeadlessBackend::RunModal(TForm& form) {
  modalForms_.push_back(form.Name());
  if (!scripts_.empty()) {
    // Taken off the queue before it runs, so a dialog opened inside the script gets the next entry
    // and not this one again.
    ModalScript script = std::move(scripts_.front());
    scripts_.pop_front();
    script(form);
  }
  return form.ModalResult() == TModalResult::None ? TModalResult::Cancel : form.ModalResult();
}

platform::MessageAnswer HeadlessBackend::ShowMessageBox(std::string_view text, std::string_view caption,
                                                        platform::MessageIcon icon,
                                                        platform::MessageButtons buttons,
                                                        DefaultButton defaultButton) {
  // Show below takes no default button, so it is recorded here.
  messageDefaults_.push_back(defaultButton);
  return platform::CurrentMessageBoxes().Show(text, caption, icon, buttons);
}

bool HeadlessBackend::ExecuteOpenDialog(TOpenDialog& dialog) {
  openDialogs_.push_back({dialog.Title, dialog.Filter, dialog.DefaultExt});
  if (files_.empty()) return false;
  std::optional<std::string> file = std::move(files_.front());
  files_.pop_front();
  // A queued nullopt has been used up by now, so the following dialog gets the entry after it.
  if (!file) return false;
  dialog.FileName = *file;
  return true;
}

void HeadlessBackend::ShowException(std::string_view message) {
  exceptions_.emplace_back(message);
  platform::CurrentMessageBoxes().Show(message, "Error", platform::MessageIcon::Error,
                                       platform::MessageButtons::Ok);
}

}  // namespace forms
