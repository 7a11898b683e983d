/*
 * Runs registration against a temporary folder, an in-memory registry and a fake host, then
 * compares the options file byte by byte and checks which notifiers the host received. The fixture
 * points RootDir at the folder and installs the fake services before each test body; finalization
 * takes the add-in down before those services go. The failure cases pin the order inside Register:
 * the options file is written first, and a write error leaves no notifier behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "addin/compile_hooks.h"
#include "addin/main_unit.h"
#include "addin/testing/fake_host.h"
#include "options/qh_option.h"
#include "platform/errors.h"
#include "platform/testing/files.h"
#include "platform/registry/memory_registry.h"

namespace addin {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using platform::test::ReadBytes;
using platform::test::WriteBytes;

constexpr const char* kHostKey = "SOFTWARE\\Borland\\Delphi\\5.0";

// A host whose registry names an installation folder with a Bin folder in it.
class RegisterTest : public ::testing::Test {
 protected:
  // The registry is shared by the whole process, so it is cleared before use as well as after.
  // RootDir is looked up after startup: WithoutRootDirNoOptionsFileIsWritten clears it later and
  // still gets a path without a root.
  void SetUp() override {
    fs::create_directories(root_.path() / "Bin");
    platform::SharedMemoryRegistry().Clear();
    platform::SharedMemoryRegistry().SetString(RegistryRoot::LocalMachine, kHostKey, "RootDir",
                                               root_.path().string());
    options::QhOptionStartup();
    MainStartup({});
  }
  // Runs while scope_ still stands, so a notifier left by the test is handed back to the fake. A
  // test that has already finalized relies on a second run being harmless.
  void TearDown() override {
    MainFinalization();
    options::QhOptionShutdown();
    platform::SharedMemoryRegistry().Clear();
  }
  std::string OptionsFile() const { return (root_.path() / "Bin" / "DefProj.dof").string(); }

  platform::test::TempFolder root_;
  // The order of these three matters: services_ refers to host_ and scope_ installs services_, so
  // destruction in reverse restores the global pointer first.
  test::FakeHostState host_;
  test::FakeToolServices services_{host_};
  test::ToolServicesScope scope_{&services_};
};

// Register writes D=1 and MapFile=3 and changes no other byte of the host's file.
TEST_F(RegisterTest, WritesTheTwoKeysAndLeavesEveryOtherByte) {
  struct Case {
    const char* file;
    const char* from;  // the line Register must change, or nullptr when it changes nothing
    const char* to;
  } cases[] = {
      {"bratpidd_Project1.dof", nullptr, nullptr},  // holds D=1 and MapFile=3 already
      {"wanggang_test.dof", "\nMapFile=0\n", "\nMapFile=3\n"},
      {"paule32_test3_Project1.dof", "\nD=0\n", "\nD=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string original = ReadBytes(std::string("testdata/") + c.file);
    ASSERT_FALSE(original.empty());
    WriteBytes(OptionsFile(), original);
    std::string expected = original;
    if (c.from) {
      // The leading line feed keeps D=0 from matching the tail of a longer key, and only the first
      // match is replaced.
      const std::size_t at = expected.find(c.from);
      ASSERT_NE(at, std::string::npos);
      expected.replace(at, std::strlen(c.from), c.to);
    }
    WriteDefaultProjectOptions(OptionsFile());
    EXPECT_EQ(ReadBytes(OptionsFile()), expected);
  }
}

TEST_F(RegisterTest, AddsMissingSectionsAfterTheOthers) {
  const std::string other = "[Directories]\r\nOutputDir=\r\n\r\n[Version Info]\r\nIncludeVerInfo=0\r\n";
  WriteBytes(OptionsFile(), other);
  Register();
  const std::string after = ReadBytes(OptionsFile());
  EXPECT_EQ(after.substr(0, other.size()), other);
  EXPECT_EQ(after.substr(other.size()), "[Compiler]\r\nD=1\r\n[Linker]\r\nMapFile=3\r\n");
}

TEST_F(RegisterTest, HandsOneNotifierToTheHostAndFinalisationTakesItBack) {
  Register();
  ASSERT_EQ(host_.added.size(), 1u);
  EXPECT_EQ(host_.added[0], AddInNotifier);
  EXPECT_TRUE(fs::exists(OptionsFile()));

  // Kept because finalization sets AddInNotifier to null; from here on the pointer is only
  // compared, never dereferenced.
  toolintf::TIAddInNotifier* handed = host_.added[0];
  MainFinalization();
  EXPECT_EQ(host_.removed, std::vector<toolintf::TIAddInNotifier*>{handed});
  EXPECT_EQ(AddInNotifier, nullptr);
  MainFinalization();  // a second run finds nothing to do
  EXPECT_EQ(host_.removed.size(), 1u);
}

TEST_F(RegisterTest, WithoutRootDirNoOptionsFileIsWritten) {
  platform::SharedMemoryRegistry().Clear();
  Register();
  EXPECT_EQ(options::DefaultPath(), "\\Bin\\DefProj.dof");
  EXPECT_FALSE(fs::exists("/Bin/DefProj.dof"));
  EXPECT_FALSE(fs::exists(OptionsFile()));
  EXPECT_EQ(host_.added.size(), 1u);
}

TEST_F(RegisterTest, AnOptionsFileThatCannotBeWrittenEndsRegisterBeforeTheNotifier) {
  // With the folder gone the file cannot be created; the empty host list then shows that the write
  // comes before the notifier.
  fs::remove_all(root_.path() / "Bin");
  EXPECT_THROW(Register(), platform::WriteError);
  EXPECT_TRUE(host_.added.empty());
  EXPECT_EQ(AddInNotifier, nullptr);
}

// A read-only options file is refused as Windows refuses it, by its mode (root included): a
// write error naming it, the file as it was, and no notifier.
TEST_F(RegisterTest, AReadOnlyOptionsFileIsAWriteErrorAndStaysAsItWas) {
  const std::string original = "[Compiler]\r\nD=0\r\n[Linker]\r\nMapFile=0\r\n";
  WriteBytes(OptionsFile(), original);
  fs::permissions(OptionsFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  try {
    Register();
    ADD_FAILURE() << "a read-only options file was replaced";
  } catch (const platform::WriteError& e) {
    EXPECT_EQ(e.path(), OptionsFile());
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(OptionsFile()), original);
  EXPECT_EQ(fs::status(OptionsFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A count of one means the options file alone.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_.path() / "Bin"), fs::directory_iterator{}), 1)
      << "a temporary file was left behind";
  EXPECT_TRUE(host_.added.empty());
}

TEST_F(RegisterTest, WithoutToolServicesNoNotifierIsMade) {
  // Covers scope_ with a null pointer for this body and restores it before TearDown; the options
  // file is still written.
  test::ToolServicesScope none(nullptr);
  Register();
  EXPECT_EQ(AddInNotifier, nullptr);
  EXPECT_TRUE(fs::exists(OptionsFile()));
}

}  // namespace
}  // namespace addin
