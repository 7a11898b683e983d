#include "host/host_services.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/errors.h"

namespace qhhost {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::FileOpenError(path.string(), std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw platform::FileOpenError(path.string(), "read failed");
  return text.str();
}

void ReplaceWholeFile(const fs::path& path, const std::string& bytes) {
  fs::path temp = path;
  temp += ".qhsave";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw platform::WriteError(temp.string(), std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw platform::WriteError(path.string(), "write failed");
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw platform::WriteError(path.string(), ec.message());
  }
}

void HostServices::OpenProject(const fs::path& project) {
  fs::path path = fs::absolute(project).lexically_normal();
  if (buffer_ && path == projectPath_) return;
  std::string text = ReadWholeFile(path);
  projectPath_ = path;
  buffer_ = std::make_shared<EditBuffer>(std::move(text));
}

void HostServices::ReloadProject() {
  if (buffer_) buffer_->Replace(ReadWholeFile(projectPath_), false);
}

bool HostServices::SaveProject() {
  if (!buffer_ || !buffer_->modified()) return false;
  ReplaceWholeFile(projectPath_, buffer_->text());
  buffer_->MarkSaved();
  return true;
}

void HostServices::SendIdeEvent(std::uint8_t eventCode, bool flag) {
  // A notifier may remove itself while it is called; the copy keeps the loop sound.
  auto notifiers = notifiers_;
  for (auto* notifier : notifiers) {
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) continue;
    bool eventFlag = flag;
    notifier->HandleIdeEvent(eventCode, eventFlag);
  }
}

std::string HostServices::GetProjectName() { return buffer_ ? projectPath_.string() : std::string(); }

toolintf::TIModuleInterface* HostServices::GetModuleInterface(const std::string& fileName) {
  if (!buffer_ || fileName.empty()) return nullptr;
  if (fs::absolute(fs::path(fileName)).lexically_normal() != projectPath_) return nullptr;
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

}  // namespace qhhost
