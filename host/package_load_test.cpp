// Loads each package build as the host does and checks what it exports and what differs
// between the builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "addin/testing/fake_host.h"
#include "host/package.h"
#include "platform/testing/files.h"
#include "platform/registry/memory_registry.h"
#include "platform/message_box/message_box.h"
#include "quillhook_version.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

struct Build {
  const char* path;
  const char* version;  // of the registry key DefaultPath reads
  int hostVersion;
};

const Build kBuilds[] = {{QH_PACKAGE5, "5.0", 5}, {QH_PACKAGE4, "4.0", 4}, {QH_PACKAGE3, "3.0", 3}};

// The option set's names, all of which every build exports.
const char* const kExports[] = {
    "Register",       "PackageDescription", "PackageVersion",  "PackageHostVersion",
    "OptionsForm",    "TypeString",         "MessageString",   "DLLString",
    "RealTypeString", "RealMessageString",  "RealDLLString",   "ActivateLog",
    "ActivateHandle", "SendEmail",          "LSaveAll",        "LRewriteLog",
    "LNotDuplicate",  "LWriteAddress",      "LWriteAddNoLine", "LCompName",
    "LTheDate",       "LTheTime",           "LActiveForm",     "LActiveControl",
    "LExceptionType", "LExceptionMessage",  "LVersionNumber",  "LErrorsNumber",
    "EMailAddress",   "EMailObject",        "EMailMessage",    "ClearLogOptions",
    "DefaultPath",    "MessageForm",        "LoadLogOptions",  "SaveLogOptions"};

// An export of a loaded build, as a variable or a function of type T.
template <typename T>
T* Var(const host::LoadedPackage& package, const char* name) {
  return static_cast<T*>(package.Symbol(name));
}
template <typename F>
F* Fn(const host::LoadedPackage& package, const char* name) {
  return reinterpret_cast<F*>(package.Symbol(name));
}

class PackageLoadTest : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    // The builds read their own version's key: give each version its own folder.
    for (const Build& build : kBuilds) {
      fs::create_directories(root_.path() / build.version / "Bin");
      registry().SetString(RegistryRoot::LocalMachine,
                           std::string("SOFTWARE\\Borland\\Delphi\\") + build.version, "RootDir",
                           (root_.path() / build.version).string() + "\\");
    }
  }
  void TearDown() override { registry().Clear(); }
  static platform::MemoryRegistry& registry() { return platform::SharedMemoryRegistry(); }

  platform::test::TempFolder root_;
  addin::test::FakeHostState host_;
  addin::test::FakeToolServices services_{host_};
  addin::test::ToolServicesScope scope_{&services_};
};

TEST_P(PackageLoadTest, ExportsTheOptionSetAndItsBuildValues) {
  const Build& build = GetParam();
  host::LoadedPackage package(build.path);
  for (const char* name : kExports) EXPECT_NE(package.Symbol(name), nullptr) << name;
  // Nothing of the package's own code leaks out besides the export list.
  // (The names as the compiler mangles addin::Register() and the two units' start-ups.)
  EXPECT_EQ(package.Symbol("_ZN5addin8RegisterEv"), nullptr);
  EXPECT_EQ(package.Symbol("_ZN7options17QhMessagesStartupEv"), nullptr);
  EXPECT_EQ(package.Symbol("_ZN7options15QhOptionStartupESt17basic_string_viewIcSt11char_traitsIcEE"),
            nullptr);

  EXPECT_EQ(Fn<std::int32_t()>(package, "PackageHostVersion")(), build.hostVersion);
  EXPECT_EQ(std::string(Fn<const char*()>(package, "PackageDescription")()),
            "Quillhook exception-logging support for host IDE " + std::to_string(build.hostVersion));
  EXPECT_EQ(std::string(Fn<const char*()>(package, "PackageVersion")()), QH_VERSION);
  EXPECT_EQ(Fn<std::string()>(package, "DefaultPath")(),
            (root_.path() / build.version).string() + "\\\\Bin\\DefProj.dof");
}

TEST_P(PackageLoadTest, LoadStartsTheUnitsAndUnloadTakesTheNotifierBackFirst) {
  const Build& build = GetParam();
  bool listsAliveAtRemoval = false;
  {
    host::LoadedPackage package(build.path);
    // Start-up: the lists exist and the defaults are set.
    EXPECT_TRUE(*Var<bool>(package, "ActivateLog"));
    EXPECT_FALSE(*Var<bool>(package, "SendEmail"));
    auto** dllList = Var<void*>(package, "RealDLLString");
    EXPECT_NE(*dllList, nullptr);
    EXPECT_EQ(*Var<void*>(package, "OptionsForm"), nullptr);
    EXPECT_EQ(*Var<void*>(package, "MessageForm"), nullptr);

    Fn<void()>(package, "Register")();
    ASSERT_EQ(host_.added.size(), 1u);
    EXPECT_TRUE(fs::exists(root_.path() / build.version / "Bin" / "DefProj.dof"));

    // The host's compile events reach the package: a program source gets the entry.
    host_.projectName = (root_.path() / "Demo.dpr").string();
    host_.buffer = "program Demo;\r\nuses Forms;\r\n";
    bool flag = true;
    host_.added[0]->HandleIdeEvent(0, flag);
    EXPECT_EQ(host_.buffer, "program Demo;\r\nuses\r\n  Errantscribe, Forms;\r\n");

    // At unload the notifier must go back to the host while the option set still exists.
    struct Watch : addin::test::FakeToolServices {
      Watch(addin::test::FakeHostState& s, void** list, bool& alive)
          : FakeToolServices(s), list_(list), alive_(alive) {}
      bool RemoveNotifier(toolintf::TIAddInNotifier* n) override {
        alive_ = *list_ != nullptr;
        return FakeToolServices::RemoveNotifier(n);
      }
      void** list_;
      bool& alive_;
    } watch(host_, dllList, listsAliveAtRemoval);
    addin::test::ToolServicesScope watching(&watch);
    package.Unload();
    EXPECT_EQ(host_.removed, host_.added);
  }
  EXPECT_TRUE(listsAliveAtRemoval);
  EXPECT_EQ(host_.AliveTotal(), 0);
}

TEST_P(PackageLoadTest, WithoutRootDirRegisterWritesNoFile) {
  const Build& build = GetParam();
  registry().Clear();
  host::LoadedPackage package(build.path);
  EXPECT_EQ(Fn<std::string()>(package, "DefaultPath")(), "\\Bin\\DefProj.dof");
  Fn<void()>(package, "Register")();
  EXPECT_FALSE(fs::exists(root_.path() / build.version / "Bin" / "DefProj.dof"));
  EXPECT_EQ(host_.added.size(), 1u);
}

// Register is a C entry point: a failure to write the options file is shown, never thrown.
TEST_P(PackageLoadTest, RegisterShowsAnOptionsFileItCannotWriteAndMakesNoNotifier) {
  const Build& build = GetParam();
  fs::remove_all(root_.path() / build.version / "Bin");
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes showing(boxes);
  host::LoadedPackage package(build.path);
  Fn<void()>(package, "Register")();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_NE(boxes.shown()[0].text.find("DefProj.dof"), std::string::npos) << boxes.shown()[0].text;
  EXPECT_TRUE(host_.added.empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, PackageLoadTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return "Quillhook" + std::to_string(info.param.hostVersion); });

}  // namespace
