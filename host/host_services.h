// The stand-in host's services to add-ins: the open project, the modules of open files and
// the notifiers that hear about compiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/editor_buffer.h"
#include "toolintf/tool_intf.h"

namespace host {

class HostServices final : public toolintf::TIToolServices {
 public:
  HostServices() = default;
  ~HostServices() override = default;

  // Opens the project file into an editor buffer (it becomes the project). A project already
  // open under the same path keeps its buffer. Throws platform::FileOpenError.
  void OpenProject(const std::string& project);
  // Reads the project file again into its buffer, which then counts as unchanged.
  void ReloadProject();
  // Writes a changed buffer to the project file (replaced whole, never half-written) and
  // marks it saved; false when it was unchanged. Throws platform::WriteError.
  bool SaveProject();

  const std::string& projectPath() const { return projectPath_; }
  EditBuffer* projectBuffer() const { return buffer_.get(); }
  const std::vector<toolintf::TIAddInNotifier*>& notifiers() const { return notifiers_; }

  // Sends an IDE event to every notifier, in the order they were added. Errors propagate.
  void SendIdeEvent(std::uint8_t eventCode, bool flag);

  // TIToolServices
  std::string GetProjectName() override;
  toolintf::TIModuleInterface* GetModuleInterface(const std::string& fileName) override;
  bool RemoveNotifier(toolintf::TIAddInNotifier* notifier) override;
  bool AddNotifier(toolintf::TIAddInNotifier* notifier) override;

 private:
  std::string projectPath_;
  std::shared_ptr<EditBuffer> buffer_;
  std::vector<toolintf::TIAddInNotifier*> notifiers_;
};

// Reads a whole file. Throws platform::FileOpenError naming it.
std::string ReadWholeFile(const std::string& path);

}  // namespace host
