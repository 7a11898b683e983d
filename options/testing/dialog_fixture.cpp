/*
 * Sets up and takes down the surroundings of a dialog test, and supplies the fakes the dialog
 * talks to. The fake host creates modules, and these create editors; each object counts itself in
 * the host when made and when destroyed, so a test can compare handedOut with freed. Saves are
 * noted in one record shared by the whole process, which SetUp resets.
 */
#include "options/testing/dialog_fixture.h"

#include "options/qh_consts.h"
#include "options/qh_messages.h"
#include "platform/errors.h"
#include "platform/registry/memory_registry.h"

namespace options::test {
namespace {

// Host objects that count their Free in the host.
class Editor : public toolintf::TIEditorInterface {
 public:
  explicit Editor(FakeProjectHost& host) : host_(host) { ++host_.handedOut; }
  ~Editor() override { ++host_.freed; }
  toolintf::TIEditReader* CreateReader() override { return nullptr; }
  toolintf::TIEditWriter* CreateWriter() override { return nullptr; }
  void MarkModified() override { ++host_.markedModified; }

 private:
  FakeProjectHost& host_;
};

class Module : public toolintf::TIModuleInterface {
 public:
  explicit Module(FakeProjectHost& host) : host_(host) { ++host_.handedOut; }
  ~Module() override { ++host_.freed; }
  toolintf::TIEditorInterface* GetEditorInterface() override {
    // Each call makes a new object that the caller must free; null stands for a module without an
    // editor.
    return host_.hasEditor ? new Editor(host_) : nullptr;
  }

 private:
  FakeProjectHost& host_;
};

}  // namespace

// A static record, because RecordSave is a plain function and has no object to keep it in.
SaveRecord& Saves() {
  static SaveRecord record;
  return record;
}

void RecordSave(const std::string& FileName, const OptionSet*) {
  // Throws before the file is noted, so `files` holds successful saves only.
  if (Saves().saveFails) throw platform::WriteError(FileName, "No space left on device");
  Saves().files.push_back(FileName);
}

toolintf::TIModuleInterface* FakeProjectHost::GetModuleInterface(const std::string& fileName) {
  if (!hasModule || fileName != projectName) return nullptr;
  return new Module(*this);
}

void DialogTest::SetUp() {
  platform::SharedMemoryRegistry().Clear();
  platform::SharedMemoryRegistry().SetString(platform::RegistryRoot::LocalMachine,
                                             std::string(options::kHostKeyPrefix) + "5.0",
                                             options::kRootDirValue, kRoot);
  options::QhMessagesStartup();
  QhOptionStartup();
  Saves() = SaveRecord{};
  // A test starts without a host until it calls UseHost.
  toolintf::ToolServices = nullptr;
  backendInstalled_ = std::make_unique<forms::ScopedBackend>(backend);
  boxesInstalled_ = std::make_unique<platform::ScopedMessageBoxes>(yesBoxes);
}

void DialogTest::TearDown() {
  boxesInstalled_.reset();
  backendInstalled_.reset();
  // Cleared while the fake host still exists, as host_ is destroyed only with the fixture.
  toolintf::ToolServices = nullptr;
  QhOptionShutdown();
  options::QhMessagesShutdown();
  platform::SharedMemoryRegistry().Clear();
}

forms::TModalResult DialogTest::Show(TOptionsForm& dialog, forms::HeadlessBackend::ModalScript user) {
  // Queued first, since ShowModal runs the script and returns after the dialog has closed.
  backend.QueueModal(std::move(user));
  return dialog.ShowModal();
}

void DialogTest::CommitPairs(int count) {
  // Adds to both lists in step, so a type and its message share an index: T1 and M1 go to index 0
  // of empty lists.
  for (int i = 1; i <= count; ++i) {
    RealTypeString->Add("T" + std::to_string(i));
    RealMessageString->Add("M" + std::to_string(i));
  }
}

std::vector<std::string> DialogTest::Entries(const TStringList& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Get(i));
  return entries;
}

}  // namespace options::test
