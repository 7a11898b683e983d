// The stand-in host's options command against a real package build: a scripted user clicks
// and leaves; the report and the files say what was committed and written.
#include "host/options_session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "options/qh_consts.h"
#include "platform/files/atomic_replace.h"
#include "platform/testing/files.h"
#include "platform/registry/memory_registry.h"
#include "platform/files/whole_file.h"

namespace host {
namespace {

using platform::test::TempFolder;

constexpr const char* kFreshDefaults = "[Compiler]\r\nD=1\r\n";

struct Outcome {
  OptionsOutcome outcome;
  std::string report;
  std::string defaults;
  bool projectModified;
};

// Loads package build 5 with its root in `root` and runs the options command; `readOnly`
// makes the default project options file read-only first.
Outcome RunOptions(const TempFolder& root, OptionsRequest request, bool readOnly = false) {
  const std::string defaults = root / "Bin/DefProj.dof";
  std::filesystem::create_directories(root.path() / "Bin");
  platform::WriteFileAtomically(defaults, kFreshDefaults);
  if (readOnly)
    std::filesystem::permissions(defaults, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  platform::SharedMemoryRegistry().SetString(platform::RegistryRoot::LocalMachine,
                                             std::string(options::kHostKeyPrefix) + "5.0",
                                             options::kRootDirValue, root.path().string());
  HostServices services;
  toolintf::ToolServices = &services;
  struct Clear {
    ~Clear() { toolintf::ToolServices = nullptr; }
  } clear;
  LoadedPackage package(QH_PACKAGE5);
  std::ostringstream out;
  const OptionsOutcome outcome = RunOptionsDialog(package, services, QH_OPTIONS_CALLER, defaults, request, out).outcome;
  return {outcome, out.str(), ReadWholeFile(defaults),
          services.projectBuffer() && services.projectBuffer()->modified()};
}

TEST(OptionsSessionTest, OkCommitsMarksTheProjectAndSavesTheDefaultOnlyWithAProject) {
  struct Case {
    const char* name;
    bool project;
    ScriptedPress press;
    bool readOnly;
    OptionsOutcome outcome;
    bool committed, modified, saved;
  } cases[] = {
      {"ok with a project", true, ScriptedPress::Ok, false, OptionsOutcome::Ok, true, true, true},
      {"ok without a project commits only", false, ScriptedPress::Ok, false, OptionsOutcome::Ok, true, false, false},
      {"cancel commits and writes nothing", true, ScriptedPress::Cancel, false, OptionsOutcome::Cancel, false, false,
       false},
      // The save into a read-only file fails in the OK handler and the package shows why: the
      // run is a failure, though OK closed the dialog and the option set was committed.
      {"ok whose default save fails", true, ScriptedPress::Ok, true, OptionsOutcome::ErrorShown, true, true, false},
  };
  for (const Case& c : cases) {
    TempFolder root;
    const std::string project = root / "Demo.dpr";
    platform::WriteFileAtomically(project, "program Demo;\r\nbegin\r\nend.\r\n");
    const Outcome got = RunOptions(root, {c.project ? project : "", {"Default", "SaveAll"}, c.press, {}}, c.readOnly);
    EXPECT_EQ(got.outcome, c.outcome) << c.name << "\n" << got.report;
    EXPECT_EQ(got.report.find("+Save All=1") != std::string::npos, c.committed) << c.name << "\n" << got.report;
    EXPECT_EQ(got.projectModified, c.modified) << c.name;
    EXPECT_EQ(got.defaults.find("[Errantscribe]") != std::string::npos, c.saved) << c.name;
    EXPECT_EQ(got.defaults.rfind(kFreshDefaults, 0), 0u) << c.name << ": the host's own lines stay first";
  }
}

// A click the script cannot make ends the run with an error that names the control and why,
// whatever was clicked before it.
TEST(OptionsSessionTest, AClickThatCannotBeMadeIsAnErrorNamingTheControl) {
  const struct {
    std::vector<std::string> clicks;
    const char* message;
  } cases[] = {
      {{"NoSuchBox"}, "the dialog has no control named \"NoSuchBox\""},
      {{"SaveAll", "Label1"}, "\"Label1\" cannot be clicked"},
  };
  for (const auto& c : cases) {
    TempFolder root;
    try {
      RunOptions(root, {"", c.clicks, ScriptedPress::Ok, {}});
      ADD_FAILURE() << c.message << ": no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace host
