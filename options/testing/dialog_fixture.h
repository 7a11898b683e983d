// What the dialog tests share: a fresh option set and entry-dialog unit, the headless backend
// acting as the user, recorded message boxes, a recorder in place of the option-file save, and
// a small fake host whose project, module and editor a test can withhold.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/headless.h"
#include "options/options_form.h"
#include "platform/message_box/message_box.h"
#include "toolintf/tool_intf.h"

namespace options::test {

// The host's root folder in the test registry: DefaultPath() gives kRoot + "\Bin\DefProj.dof".
inline constexpr const char* kRoot = "C:\\Delphi5";

// Files the dialog saved into through RecordSave, in order; a save throws a WriteError while
// `saveFails` is set.
struct SaveRecord {
  std::vector<std::string> files;
  bool saveFails = false;
};
SaveRecord& Saves();
void RecordSave(const std::string& FileName, const OptionSet* before);

// The host's tool services with one project: counts what it hands out and frees, and how
// often the editor was marked modified.
class FakeProjectHost : public toolintf::TIToolServices {
 public:
  std::string projectName = "C:\\Work\\Demo.dpr";
  bool hasModule = true;
  bool hasEditor = true;
  int handedOut = 0;
  int freed = 0;
  int markedModified = 0;

  std::string GetProjectName() override { return projectName; }
  toolintf::TIModuleInterface* GetModuleInterface(const std::string& fileName) override;
  bool RemoveNotifier(toolintf::TIAddInNotifier*) override { return true; }
  bool AddNotifier(toolintf::TIAddInNotifier*) override { return true; }
  ~FakeProjectHost() override = default;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs a new fake host as the tool services (replacing one installed before) and
  // returns it; it lives until the test ends.
  FakeProjectHost& UseHost() {
    host_ = std::make_unique<FakeProjectHost>();
    toolintf::ToolServices = host_.get();
    return *host_;
  }
  // A dialog whose default save is recorded.
  std::unique_ptr<TOptionsForm> NewDialog() { return std::make_unique<TOptionsForm>(nullptr, &RecordSave); }
  // Shows `dialog` modally with `user` acting; returns how it closed.
  forms::TModalResult Show(TOptionsForm& dialog, forms::HeadlessBackend::ModalScript user);
  // Sets `count` ignore pairs "T1".."Tn" with messages "M1".."Mn" into the committed lists.
  static void CommitPairs(int count);
  static std::vector<std::string> Entries(const TStringList& list);

  forms::HeadlessBackend backend;
  platform::RecordingMessageBoxes yesBoxes{platform::MessageAnswer::Yes};

 private:
  std::unique_ptr<FakeProjectHost> host_;
  std::unique_ptr<forms::ScopedBackend> backendInstalled_;
  std::unique_ptr<platform::ScopedMessageBoxes> boxesInstalled_;
};

}  // namespace options::test
