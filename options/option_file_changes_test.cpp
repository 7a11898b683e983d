// The save of a dialog: what the person changed is applied onto the option file as it is at
// save time, so what another program changed while the dialog was open stays; and no save
// writes a list the load would refuse.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_option.h"
#include "options/testing/option_file_fixture.h"
#include "platform/ini/ini_document.h"

namespace options::test {
namespace {

using Change = std::function<void()>;

// The file the dialog opens: the host's section, and one entry in each list.
constexpr const char* kOpened =
    "[Compiler]\r\nD=1\r\n"
    "[Errantscribe]\r\nSend Email=0\r\nEmail Address=old@example.org\r\nErrors Number=5\r\n"
    "Count=1\r\nT0=EOld\r\nM0=old\r\nDLL Count=1\r\nDLL0=Old.dpr\r\nEMail Message Line Count=1\r\nLine0=Old line\r\n";

void AddDll(const char* name) { RealDLLString->Add(name); }
void AddPair(const char* type, const char* message) {
  RealTypeString->Add(type);
  RealMessageString->Add(message);
}

TEST_F(OptionFileTest, DialogSaveKeepsWhatAnotherProgramChangedWhileItWasOpen) {
  const struct {
    const char* name;
    Change other;   // another program's save while the dialog is open
    Change person;  // the person's edit in the dialog
    std::map<std::string, std::string> expected;  // keys of the file afterwards (Loaded's spelling)
  } cases[] = {
      {"a check box beside a text", [] { SendEmail = true; }, [] { EMailAddress = "new@example.org"; },
       {{"Send Email", "1"}, {"Email Address", "new@example.org"}}},
      {"a text beside a check box", [] { EMailAddress = "b@example.org"; }, [] { LSaveAll = true; },
       {{"Email Address", "b@example.org"}, {"Save All", "1"}}},
      {"a number beside a list", [] { LErrorsNumber = 25; }, [] { AddDll("Mine.dpr"); },
       {{"Errors Number", "25"}, {"DLL Count", "2"}, {"DLL1", "Mine.dpr"}}},
      {"the ignore list beside a check box", [] { AddPair("EAbort", "stop"); }, [] { SendEmail = true; },
       {{"Count", "2"}, {"T1", "EAbort"}, {"M1", "stop"}, {"Send Email", "1"}}},
      {"the DLL list beside a number", [] { AddDll("Reports.dpr"); }, [] { LErrorsNumber = 9; },
       {{"DLL Count", "2"}, {"DLL1", "Reports.dpr"}, {"Errors Number", "9"}}},
      {"the message lines beside a text",
       [] {
         EMailMessage->Clear();
         EMailMessage->Add("New line");
       },
       [] { EMailObject = "Crash"; }, {{"Line0", "New line"}, {"Email Object", "Crash"}}},
      {"nothing edited keeps every change of the other",
       [] {
         SendEmail = true;
         AddDll("Reports.dpr");
       },
       [] {}, {{"Send Email", "1"}, {"DLL Count", "2"}, {"Errors Number", "5"}}},
      // Both changed one scalar: the person's value, saved last, stands.
      {"one scalar changed by both", [] { LErrorsNumber = 25; }, [] { LErrorsNumber = 7; }, {{"Errors Number", "7"}}},
      // A list the person changed is saved as the dialog shows it, whole.
      {"one list changed by both", [] { AddDll("Theirs.dpr"); }, [] { AddDll("Mine.dpr"); },
       {{"DLL Count", "2"}, {"DLL0", "Old.dpr"}, {"DLL1", "Mine.dpr"}}},
      {"a message edited in the ignore list replaces the list",
       [] { AddPair("EAbort", ""); }, [] { RealMessageString->Put(0, "changed"); },
       {{"Count", "1"}, {"T0", "EOld"}, {"M0", "changed"}}},
      {"an entry removed from a list", [] { AddDll("Theirs.dpr"); }, [] { RealDLLString->Delete(0); },
       {{"DLL Count", "0"}}},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ / "Project.dof";
    platform::test::WriteBytes(path, kOpened);
    LoadLogOptions(path);
    const OptionSet shown = CommittedOptions();
    c.person();
    const OptionSet edited = CommittedOptions();

    EditOptionFile(path, c.other);
    SaveOptionChanges(path, shown, edited);

    EXPECT_EQ(CommittedOptions(), edited) << c.name << ": the committed set is the person's";
    LoadLogOptions(path);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Loaded(key), value) << c.name << ": " << key;
    EXPECT_EQ(platform::test::ReadBytes(path).rfind("[Compiler]\r\nD=1\r\n", 0), 0u) << c.name;
  }
}

// The committed set is the IDE's global state: what commits a set of its own for a while puts
// back the one it found (or, a dialog's save, the person's), also when an exception passes.
TEST_F(OptionFileTest, TheCommittedSetIsPutBackAlsoWhenAnExceptionPasses) {
  EMailAddress = "mine@example.org";
  const OptionSet mine = CommittedOptions();
  {
    const CommittedOptionsRestorer restorer;
    ClearLogOptions();
    SendEmail = true;
  }
  EXPECT_EQ(CommittedOptions(), mine) << "the set found";
  EXPECT_THROW(
      {
        const CommittedOptionsRestorer restorer;
        SendEmail = true;
        throw OptionFileError("stop");
      },
      OptionFileError);
  EXPECT_EQ(CommittedOptions(), mine) << "the set found, past an exception";
  LErrorsNumber = 7;
  const OptionSet given = CommittedOptions();
  CommitOptions(mine);
  { const CommittedOptionsRestorer restorer(given); }
  EXPECT_EQ(CommittedOptions(), given) << "the set given";

  // ReadOptionSet, read or refused; a dialog's save, saved or failed.
  CommitOptions(mine);
  const std::string path = dir_ / "Project.dof";
  platform::test::WriteBytes(path, kOpened);
  const OptionSet read = ReadOptionSet(path);
  EXPECT_EQ(CommittedOptions(), mine) << "read";
  CommitOptions(read);
  EXPECT_EQ(Loaded("Email Address"), "old@example.org") << "what was read";
  CommitOptions(mine);
  platform::test::WriteBytes(path, "[Errantscribe]\r\nDLL Count=" + std::to_string(kMaxListEntries + 1) + "\r\n");
  EXPECT_THROW(ReadOptionSet(path), OptionFileError);
  EXPECT_EQ(CommittedOptions(), mine) << "refused";
  SaveOptionChanges(dir_ / "Saved.dof", mine, given);
  EXPECT_EQ(CommittedOptions(), given) << "saved";
  CommitOptions(mine);
  EXPECT_THROW(SaveOptionChanges(path, mine, given), OptionFileError);
  EXPECT_EQ(CommittedOptions(), given) << "not saved";
}

// A save never writes a list count the load refuses: the file would then be readable by none of
// our programs but reset. The refusal comes before any write, in the load's own words.
TEST_F(OptionFileTest, ListLongerThanTheLoadTakesIsRefusedInTheLoadsWords) {
  const struct {
    const char* countKey;
    TStringList** list;
  } cases[] = {{"Count", &RealTypeString}, {"DLL Count", &RealDLLString}, {"EMail Message Line Count", &EMailMessage}};
  for (const auto& c : cases) {
    const std::string count = std::to_string(kMaxListEntries + 1);
    std::string loadError;
    try {
      LoadOptions(platform::IniDocument("m2.dof", "[Errantscribe]\r\n" + std::string(c.countKey) + "=" + count + "\r\n"));
    } catch (const OptionFileError& e) {
      loadError = e.what();
    }
    ASSERT_FALSE(loadError.empty()) << c.countKey;

    ClearLogOptions();
    for (int i = 0; i <= kMaxListEntries; ++i) {
      (*c.list)->Add("x");
      if (*c.list == RealTypeString) RealMessageString->Add("");
    }
    platform::IniDocument file("m2.dof", "[Compiler]\r\nD=1\r\n");
    try {
      SaveOptions(file);
      ADD_FAILURE() << c.countKey << ": saved";
    } catch (const OptionFileError& e) {
      EXPECT_EQ(std::string(e.what()), loadError) << c.countKey;
    }
    EXPECT_EQ(file.bytes(), "[Compiler]\r\nD=1\r\n") << c.countKey;

    ClearLogOptions();
  }
  // One entry fewer is what the load takes (the lists share the code: one of them shows it).
  for (int i = 0; i < kMaxListEntries; ++i) RealDLLString->Add("x");
  platform::IniDocument file("m2.dof", "");
  SaveOptions(file);
  LoadOptions(file);
  EXPECT_EQ(Loaded("DLL Count"), std::to_string(kMaxListEntries));
}

}  // namespace
}  // namespace options::test
