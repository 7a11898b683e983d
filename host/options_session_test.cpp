// The stand-in host's options command against a real package build: a scripted user clicks
// and leaves; the report and the files say what was committed and written.
#include "host/options_session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "options/qh_consts.h"
#include "platform/atomic_replace.h"
#include "platform/testing/files.h"
#include "platform/memory_registry.h"
#include "platform/whole_file.h"

namespace qhhost {
namespace {

using platform::test::TempFolder;

constexpr const char* kFreshDefaults = "[Compiler]\r\nD=1\r\n";

struct Outcome {
  int exitCode;
  std::string report;
  std::string defaults;
  bool projectModified;
};

// Loads package build 5 with its root in `root` and runs the options command.
Outcome RunOptions(const TempFolder& root, OptionsRequest request) {
  const std::string defaults = root / "Bin/DefProj.dof";
  std::filesystem::create_directories(root.path() / "Bin");
  platform::WriteFileAtomically(defaults, kFreshDefaults);
  platform::SharedMemoryRegistry().SetString(platform::RegistryRoot::LocalMachine,
                                             std::string(qhconsts::kHostKeyPrefix) + "5.0",
                                             qhconsts::kRootDirValue, root.path().string());
  HostServices services;
  toolintf::ToolServices = &services;
  struct Clear {
    ~Clear() { toolintf::ToolServices = nullptr; }
  } clear;
  LoadedPackage package(QH_PACKAGE5);
  std::ostringstream out;
  const int exitCode = RunOptionsDialog(package, services, QH_OPTIONS_CALLER, defaults, request, out);
  return {exitCode, out.str(), ReadWholeFile(defaults),
          services.projectBuffer() && services.projectBuffer()->modified()};
}

TEST(OptionsSessionTest, OkCommitsMarksTheProjectAndSavesTheDefaultOnlyWithAProject) {
  struct Case {
    const char* name;
    bool project;
    ScriptedPress press;
    int exitCode;
    bool committed, modified, saved;
  } cases[] = {
      {"ok with a project", true, ScriptedPress::Ok, 0, true, true, true},
      {"ok without a project commits only", false, ScriptedPress::Ok, 0, true, false, false},
      {"cancel commits and writes nothing", true, ScriptedPress::Cancel, 1, false, false, false},
  };
  for (const Case& c : cases) {
    TempFolder root;
    const std::string project = root / "Demo.dpr";
    platform::WriteFileAtomically(project, "program Demo;\r\nbegin\r\nend.\r\n");
    const Outcome got = RunOptions(root, {c.project ? project : "", {"Default", "SaveAll"}, c.press, {}});
    EXPECT_EQ(got.exitCode, c.exitCode) << c.name;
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
}  // namespace qhhost
