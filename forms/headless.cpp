#include "forms/headless.h"

#include "forms/controls.h"
#ifdef _WIN32
#include "forms/win32/win32_backend.h"
#endif

namespace forms {

std::unique_ptr<Peer> HeadlessBackend::CreatePeer(TControl&, Peer*) { return nullptr; }

TModalResult HeadlessBackend::RunModal(TForm& form) {
  modalForms_.push_back(form.Name());
  if (!scripts_.empty()) {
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
  messageDefaults_.push_back(defaultButton);
  return platform::CurrentMessageBoxes().Show(text, caption, icon, buttons);
}

bool HeadlessBackend::ExecuteOpenDialog(TOpenDialog& dialog) {
  openDialogs_.push_back({dialog.Title, dialog.Filter, dialog.DefaultExt});
  if (files_.empty()) return false;
  std::optional<std::string> file = std::move(files_.front());
  files_.pop_front();
  if (!file) return false;
  dialog.FileName = *file;
  return true;
}

void HeadlessBackend::ShowException(std::string_view message) {
  exceptions_.emplace_back(message);
  platform::CurrentMessageBoxes().Show(message, "Error", platform::MessageIcon::Error,
                                       platform::MessageButtons::Ok);
}

namespace {

Backend* installed = nullptr;

}  // namespace

Backend& CurrentBackend() {
#ifdef _WIN32
  // On Windows the forms are the system's own windows, as message boxes are MessageBoxA there.
  static const std::unique_ptr<Backend> fallback = win32::MakeWin32Backend();
  return installed ? *installed : *fallback;
#else
  static HeadlessBackend fallback;
  return installed ? *installed : fallback;
#endif
}

void SetBackend(Backend* backend) { installed = backend; }

bool BackendInstalled() { return installed != nullptr; }

ScopedBackend::ScopedBackend(Backend& backend) : previous_(installed) { installed = &backend; }

ScopedBackend::~ScopedBackend() { installed = previous_; }

}  // namespace forms
