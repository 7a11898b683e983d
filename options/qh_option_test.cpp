/*
 * Checks the life cycle of the process-wide option set and how the default options path is built
 * from the registry. The fixture runs the unit's start-up before each test and its shut-down
 * afterwards, so a test may change the shared variables freely. The registry used is a shared
 * in-memory one, cleared on both sides of a test. ExpectDefaults holds the expected defaults once,
 * for use both after start-up and after an explicit reset.
 */
#include "options/qh_option.h"

#include <gtest/gtest.h>

#include "options/qh_messages.h"
#include "platform/registry/memory_registry.h"

namespace options {

namespace {

using platform::RegistryRoot;

// The option set as the package's start-up leaves it; shut down again after each test.
class OptionSetTest : public ::testing::Test {
 protected:
  // The registry goes first because it is shared by the whole process, and values left by other
  // tests would change what DefaultPath returns.
  void SetUp() override {
    platform::SharedMemoryRegistry().Clear();
    QhOptionStartup();
  }
  void TearDown() override {
    QhOptionShutdown();
    platform::SharedMemoryRegistry().Clear();
  }
};

void ExpectDefaults() {
  // The sixteen flags in declaration order, then the count.
  const bool flags[] = {ActivateLog,   ActivateHandle, SendEmail,     LSaveAll,
                        LRewriteLog,   LNotDuplicate,  LWriteAddress, LWriteAddNoLine,
                        LCompName,     LTheDate,       LTheTime,      LActiveForm,
                        LActiveControl, LExceptionType, LExceptionMessage, LVersionNumber};
  const bool defaults[] = {true, true, false, false, true, true, false, false,
                           true, true, true,  true,  true, true, true,  true};
  for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(flags[i], defaults[i]) << "flag " << i;
  EXPECT_EQ(LErrorsNumber, 0);
  EXPECT_EQ(EMailAddress, "");
  EXPECT_EQ(EMailObject, "");
  for (TStringList* list : {RealTypeString, RealMessageString, RealDLLString, EMailMessage}) {
    // Inside a helper, a failed ASSERT leaves only the helper and not the calling test. It still
    // keeps the Count call below from using a null list.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 0);
  }
}

TEST_F(OptionSetTest, StartUpCreatesEveryListAndLeavesTheDefaults) {
  ExpectDefaults();
  for (TStringList* list : {TypeString, MessageString, DLLString}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 0);
  }
  EXPECT_EQ(OptionsForm, nullptr);
}

// Each kind of option is moved off its default first: flags, the count, strings and lists. The
// three working lists get an entry each, and a count of 1 afterwards shows that the reset passed
// them by.
TEST_F(OptionSetTest, ClearLogOptionsResetsTheCommittedSetButNotTheWorkingCopies) {
  ActivateLog = false;
  SendEmail = true;
  LVersionNumber = false;
  LErrorsNumber = 250;
  EMailAddress = "dev@example.org";
  EMailObject = "crash";
  EMailMessage->Add("line");
  RealTypeString->Add("EAbort");
  RealMessageString->Add("");
  RealDLLString->Add("Helper.dpr");
  TypeString->Add("EWorking");
  MessageString->Add("m");
  DLLString->Add("Work.dpr");

  ClearLogOptions();

  ExpectDefaults();
  EXPECT_EQ(TypeString->Count(), 1);
  EXPECT_EQ(MessageString->Count(), 1);
  EXPECT_EQ(DLLString->Count(), 1);
}

TEST_F(OptionSetTest, ShutDownFreesTheListsAndEmptiesTheEMailStrings) {
  EMailAddress = "dev@example.org";
  EMailObject = "crash";
  // The fixture's start-up created the lists, so this call frees them early. The pointers must
  // become null, or a second shut-down would delete them twice.
  QhOptionShutdown();
  for (TStringList* list : {TypeString, MessageString, DLLString, RealTypeString,
                            RealMessageString, RealDLLString, EMailMessage}) {
    EXPECT_EQ(list, nullptr);
  }
  EXPECT_EQ(EMailAddress, "");
  EXPECT_EQ(EMailObject, "");
  QhOptionStartup();  // for TearDown
}

// The join neither adds nor removes separators: "C:\Host\" gives a doubled backslash before Bin.
// An empty value and a missing one both end as the bare relative part.
TEST_F(OptionSetTest, DefaultPathJoinsRootDirAsItStands) {
  auto& registry = platform::SharedMemoryRegistry();
  struct Case {
    const char* name;
    const char* rootDir;  // nullptr: no value
    const char* expected;
  } cases[] = {
      {"plain folder", "C:\\Program Files\\Host", "C:\\Program Files\\Host\\Bin\\DefProj.dof"},
      {"trailing backslash kept", "C:\\Host\\", "C:\\Host\\\\Bin\\DefProj.dof"},
      {"empty value", "", "\\Bin\\DefProj.dof"},
      {"no value", nullptr, "\\Bin\\DefProj.dof"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry.Clear();
    // The key is created even for the case without a value, so that case tests a missing value
    // rather than a missing key.
    registry.CreateKey(RegistryRoot::LocalMachine, "SOFTWARE\\Borland\\Delphi\\5.0");
    if (c.rootDir) registry.SetString(RegistryRoot::LocalMachine, "SOFTWARE\\Borland\\Delphi\\5.0", "RootDir", c.rootDir);
    EXPECT_EQ(DefaultPath(), c.expected);
    // Reading must close the key it opened, also when the value is not found.
    EXPECT_EQ(registry.OpenKeyCount(), 0u);
  }
}

TEST_F(OptionSetTest, DefaultPathReadsOnlyThisBuildsKeyAndCreatesNone) {
  auto& registry = platform::SharedMemoryRegistry();
  // Two decoys: the right root with another version, and the right version under another root.
  // DefaultPath must ignore both.
  registry.SetString(RegistryRoot::LocalMachine, "SOFTWARE\\Borland\\Delphi\\4.0", "RootDir", "C:\\Four");
  registry.SetString(RegistryRoot::CurrentUser, "SOFTWARE\\Borland\\Delphi\\5.0", "RootDir", "C:\\User");
  EXPECT_EQ(DefaultPath(), "\\Bin\\DefProj.dof");
  // A lookup that opened the key with create-if-missing would leave it behind here.
  EXPECT_FALSE(registry.HasKey(RegistryRoot::LocalMachine, "SOFTWARE\\Borland\\Delphi\\5.0"));
  // The 4.0 value can be read when asked for by version, so the bare path above comes from the
  // choice of key and not from a failed read.
  EXPECT_EQ(ReadRootDir("4.0"), "C:\\Four");
}

TEST(QhMessagesTest, MessageFormIsEmptyAfterStartUpAndShutDown) {
  options::QhMessagesStartup();
  EXPECT_EQ(options::MessageForm, nullptr);
  options::QhMessagesShutdown();
  EXPECT_EQ(options::MessageForm, nullptr);
}

}  // namespace
}  // namespace options
