/*
 * Keeps one open project as an absolute path plus a shared edit buffer, and a list of notifier
 * pointers it does not own. Opening fills the path and buffer that saving, reloading and module
 * lookup then rely on; without a buffer those do nothing or return an empty result. Events go out
 * over the notifier list.
 */
#include "host/host_services.h"

#include <algorithm>

#include "platform/files/atomic_replace.h"
#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/whole_file.h"

namespace host {

std::string ReadWholeFile(const std::string& path) {
  auto bytes = platform::ReadFileIfExists(path);
  if (!bytes) throw platform::FileOpenError(path, "no such file");
  return std::move(*bytes);
}

void HostServices::OpenProject(const std::string& project) {
  std::string path = platform::AbsolutePath(project);
  if (buffer_ && path == projectPath_) return;
  // Read before either member changes, so a failed open leaves the former project in place.
  std::string text = ReadWholeFile(path);
  projectPath_ = path;
  buffer_ = std::make_shared<EditBuffer>(std::move(text));
}

void HostServices::ReloadProject() {
  if (buffer_) buffer_->Replace(ReadWholeFile(projectPath_), false);
}

bool HostServices::SaveProject() {
  if (!buffer_ || !buffer_->modified()) return false;
  platform::WriteFileAtomically(projectPath_, buffer_->text());
  // Reached only once the write has succeeded; if it throws, the buffer still counts as modified
  // and can be saved again.
  buffer_->MarkSaved();
  return true;
}

void HostServices::SendIdeEvent(std::uint8_t eventCode, bool flag) {
  // A notifier may remove itself while it is called; the copy keeps the loop sound.
  auto notifiers = notifiers_;
  for (auto* notifier : notifiers) {
    // Skips a notifier that an earlier one removed during this event, as its pointer may no longer
    // be valid.
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) continue;
    // A fresh copy for each notifier, so one that changes the flag does not affect the next.
    bool eventFlag = flag;
    notifier->HandleIdeEvent(eventCode, eventFlag);
  }
}

std::string HostServices::GetProjectName() { return buffer_ ? projectPath_ : std::string(); }

toolintf::TIModuleInterface* HostServices::GetModuleInterface(const std::string& fileName) {
  if (!buffer_ || fileName.empty()) return nullptr;
  if (platform::AbsolutePath(fileName) != projectPath_) return nullptr;
  return NewModule(buffer_);
}

bool HostServices::RemoveNotifier(toolintf::TIAddInNotifier* notifier) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

bool HostServices::AddNotifier(toolintf::TIAddInNotifier* notifier) {
  if (notifier == nullptr) return false;
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end())
    notifiers_.push_back(notifier);
  return true;
}

}  // namespace host
