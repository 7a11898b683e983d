/*
 * Exercises the project buffer, module lookup and notifier list of the host services, plus the
 * path helper that swaps an extension. The file tests work on real files in a temporary folder, so
 * saving and reloading pass through the disk. Notifier tests share one event vector, which shows
 * both who was called and in what order.
 */
#include "host/host_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/build_session.h"
#include "platform/errors.h"
#include "platform/testing/files.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using platform::test::TempFolder;

// Records the events it hears; with `removeSelf` it takes itself off the host's list.
class RecordingNotifier : public toolintf::TIAddInNotifier {
 public:
  RecordingNotifier(std::vector<int>& events, HostServices* removeSelf = nullptr)
      : events_(events), removeSelf_(removeSelf) {}
  void HandleFileEvent(toolintf::TFileNotification, const std::string&, bool&) override {}
  void HandleIdeEvent(std::uint8_t code, bool& flag) override {
    // Packs code and flag into one number: code 0 with true gives 1, code 1 with false gives 10.
    events_.push_back(code * 10 + flag);
    if (removeSelf_) removeSelf_->RemoveNotifier(this);
  }

 private:
  std::vector<int>& events_;
  HostServices* removeSelf_;
};

TEST(HostServicesTest, HandsOutModulesOfTheOpenProjectOnly) {
  TempFolder temp;
  fs::path project = temp.path() / "Demo.dpr";
  std::ofstream(project) << "program Demo;";
  HostServices services;
  EXPECT_EQ(services.GetProjectName(), "");
  EXPECT_EQ(services.GetModuleInterface(project.string()), nullptr);

  services.OpenProject(project);
  EXPECT_EQ(services.GetProjectName(), project.string());
  auto* module = services.GetModuleInterface(project.string());
  ASSERT_NE(module, nullptr);
  // The caller has to free the module it was handed; the live object count below is expected to be
  // back at 0.
  module->Free();
  EXPECT_EQ(services.GetModuleInterface((temp.path() / "Other.dpr").string()), nullptr);
  EXPECT_EQ(services.GetModuleInterface(""), nullptr);
  EXPECT_EQ(LiveHostObjects(), 0);
}

TEST(HostServicesTest, SavesAChangedBufferAndReloadsIt) {
  TempFolder temp;
  fs::path project = temp.path() / "Demo.dpr";
  std::ofstream(project) << "program Demo;";
  HostServices services;
  services.OpenProject(project);
  EXPECT_FALSE(services.SaveProject()) << "an unchanged buffer is not written";

  // The second argument marks the buffer as modified, which is what makes the next save write the
  // file.
  services.projectBuffer()->Replace("program Demo2;", true);
  EXPECT_TRUE(services.SaveProject());
  EXPECT_EQ(ReadWholeFile(project), "program Demo2;");
  EXPECT_FALSE(services.projectBuffer()->modified());

  // The temporary stream closes at the end of this statement, so the new text is on disk before
  // the reload reads it.
  std::ofstream(project) << "program Demo3;";
  services.ReloadProject();
  EXPECT_EQ(services.projectBuffer()->text(), "program Demo3;");
}

TEST(HostServicesTest, OpeningAMissingProjectNamesIt) {
  HostServices services;
  try {
    services.OpenProject("/nonexistent/Demo.dpr");
    // Reached only when opening did not throw.
    FAIL() << "no error";
  } catch (const platform::FileOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Demo.dpr"), std::string::npos);
  }
}

TEST(HostServicesTest, NotifiersHearEventsUntilRemoved) {
  HostServices services;
  std::vector<int> events;
  RecordingNotifier first(events), once(events, &services);
  EXPECT_TRUE(services.AddNotifier(&first));
  EXPECT_TRUE(services.AddNotifier(&first));  // added once only
  EXPECT_TRUE(services.AddNotifier(&once));
  EXPECT_FALSE(services.AddNotifier(nullptr));

  // Both notifiers hear this event and record 1 each; the second then removes itself, so the next
  // event adds a single 10.
  services.SendIdeEvent(0, true);
  services.SendIdeEvent(1, false);
  EXPECT_EQ(events, (std::vector<int>{1, 1, 10}));  // `once` left after its first event

  EXPECT_TRUE(services.RemoveNotifier(&first));
  EXPECT_FALSE(services.RemoveNotifier(&first));
  // Empty after one removal, because adding the first notifier twice stored it once and the other
  // had already left.
  EXPECT_TRUE(services.notifiers().empty());
}

TEST(SiblingPathTest, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(SiblingPath("/w/Demo.dpr", "exe"), "/w/Demo.exe");
  EXPECT_EQ(SiblingPath("/w/Tools.dpk", "map"), "/w/Tools.map");
  // A path shorter than three characters has nothing left to keep, so the result is the new
  // extension alone.
  EXPECT_EQ(SiblingPath("ab", "map"), "map");
}

}  // namespace
}  // namespace host
