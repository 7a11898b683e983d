// Saving the option set: the exact bytes of the section, what happens to a section already
// there, round trips of every variable and every shape of message, and saves that fail.
#include <gtest/gtest.h>

#include "options/option_file.h"
#include "options/testing/option_file_fixture.h"
#include "platform/errors.h"
#include "platform/ini/ini_file.h"

namespace options {
namespace {

using platform::test::ReadBytes;
using platform::test::WriteBytes;
using test::Loaded;
using test::OptionFileTest;

// The section that the defaults with one ignore pair and one DLL give, line end `eol`.
std::string ExampleSection(const std::string& eol) {
  // The line end is a parameter because a save follows the line ends of the file it writes into,
  // so one expected text serves both kinds of host file.
  std::string out;
  for (const char* line :
       {"[Errantscribe]", "Activate=1", "Activate Handle=1", "Send Email=0", "Save All=0",
        "Rewrite Log=1", "Not Duplicate=1", "Write Address=0", "Write Address No Line=0",
        "Computer Name=1", "Date=1", "Time=1", "Active Form=1", "Active Control=1",
        "ExceptionType=1", "ExceptionMessage=1", "Version Number=1", "Errors Number=0",
        "Email Address=", "Email Object=", "Count=1", "T0=EMyError", "M0=", "DLL Count=1",
        "DLL0=Reports.dpr", "EMail Message Line Count=0"})
    out.append(line).append(eol);
  return out;
}

// Adds to the lists without emptying them, so a loop must call ClearLogOptions first or the
// entries pile up. The type and its message go in as a pair, since "T0" and "M0" share one index
// and one "Count"; the empty message gives the line "M0=".
void SetExample() {
  RealTypeString->Add("EMyError");
  RealMessageString->Add("");
  RealDLLString->Add("Reports.dpr");
}

TEST_F(OptionFileTest, SaveWritesTheSectionByteForByteInTheFilesLineEnd) {
  SetExample();
  const std::string path = dir_ / "new.ini";
  SaveLogOptions(path);
  EXPECT_EQ(ReadBytes(path), ExampleSection("\r\n"));

  // The hosts are option files without this section, so the new section must land after their last
  // byte with all bytes before it untouched.
  for (const char* name : {"testdata/bratpidd_Project1.dof", "testdata/wanggang_test.dof"}) {
    const std::string original = ReadBytes(name);
    ASSERT_FALSE(original.empty()) << name;
    const std::string copy = dir_ / "host.dof";
    WriteBytes(copy, original);
    SaveLogOptions(copy);
    // One CR LF anywhere in the host makes CR LF the expected line end; a host without any must
    // get LF alone.
    const std::string eol = original.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    EXPECT_EQ(ReadBytes(copy), original + ExampleSection(eol)) << name;
  }
}

TEST_F(OptionFileTest, SaveOverASectionAlreadyThere) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // "<section>" stands for the example section with CR LF
  };
  const std::string host = "[Compiler]\r\nD=1\r\n\r\n";
  const std::string tail = "[Linker]\r\nMapFile=3\r\n";
  // The "Count" found in the old section decides. With 5 the section goes, including T4 and the
  // unknown Extra, but its comment line stays and the new section is put at the end. With -1, no
  // count or "x", the old keys stay: a key already there keeps its position (Activate=0 becomes 1
  // where it stands), and missing ones are added after the last key, ahead of the trailing
  // comment. substr(16) drops "[Errantscribe]" and its CR LF, 14 + 2 bytes; the 9 bytes cut in the
  // last case are "Count=1" and its CR LF, as that key already stands at the top.
  const Case cases[] = {
      {"a section with a count is erased first, longer lists and all",
       host + "[Errantscribe]\r\nCount=5\r\nT0=a\r\nM0=\r\nT4=e\r\nM4=\r\nExtra=x\r\n; note\r\n" + tail,
       host + "; note\r\n" + tail + "<section>"},
      {"a count of -1 keeps the keys: those written change in place, others stay",
       host + "[Errantscribe]\r\nCount=-1\r\nT3=old\r\nActivate=0\r\n; note\r\n" + tail,
       host + "[Errantscribe]\r\nCount=1\r\nT3=old\r\nActivate=1\r\n"
              "Activate Handle=1\r\nSend Email=0\r\nSave All=0\r\nRewrite Log=1\r\nNot Duplicate=1\r\n"
              "Write Address=0\r\nWrite Address No Line=0\r\nComputer Name=1\r\nDate=1\r\nTime=1\r\n"
              "Active Form=1\r\nActive Control=1\r\nExceptionType=1\r\nExceptionMessage=1\r\n"
              "Version Number=1\r\nErrors Number=0\r\nEmail Address=\r\nEmail Object=\r\nT0=EMyError\r\n"
              "M0=\r\nDLL Count=1\r\nDLL0=Reports.dpr\r\nEMail Message Line Count=0\r\n; note\r\n" + tail},
      {"a section without a count is kept the same way",
       "[Errantscribe]\r\nLine7=kept\r\n",
       "[Errantscribe]\r\nLine7=kept\r\n" + ExampleSection("\r\n").substr(16)},
      {"a count that is not an integer reads as -1",
       "[Errantscribe]\r\nCount=x\r\nT9=kept\r\n",
       "[Errantscribe]\r\nCount=1\r\nT9=kept\r\n" +
           ExampleSection("\r\n").substr(16).replace(ExampleSection("\r\n").substr(16).find("Count=1\r\n"), 9, "")},
  };
  const std::string path = dir_ / "host.dof";
  SetExample();
  for (const Case& c : cases) {
    WriteBytes(path, c.before);
    SaveLogOptions(path);
    std::string expected = c.after;
    // The 9 replaced characters are the length of "<section>"; cases that keep the old section
    // spell out their result and have no marker.
    if (const auto at = expected.find("<section>"); at != std::string::npos)
      expected.replace(at, 9, ExampleSection("\r\n"));
    EXPECT_EQ(ReadBytes(path), expected) << c.name;
    ClearLogOptions();
    SetExample();
  }
}

TEST_F(OptionFileTest, EveryVariableAndEveryShapeOfMessageLoadsBackAsSaved) {
  // The shapes mix CR LF, lone LF and lone CR, breaks at either end, text that looks like INI
  // syntax, and bytes above 0x7F. The ones with a literal backslash followed by r or n must not
  // come back as real line breaks.
  const std::string messages[] = {
      "", "plain", "a\r\nb", "a\nb\rc", "\r\n", "trail\r\n", "\r\nlead", " blanks\tand tab ",
      "\"quoted\"", "'q'", "a=b;c", ";comment", "[Section]", "back\\slash\\r\\n", "\r\n\r\n",
      "x\\n\ny", "one\r\n two \r\n\"three\"", "\xE4\xF6\xFC\r\n\xDF"};
  // Each Boolean is set to the opposite of its default, so a key that was not saved or not loaded
  // shows up as a difference instead of passing by its default.
  for (const OptionKey& row : kOptionKeys)
    if (auto* flag = std::get_if<bool*>(&row.variable)) **flag = row.defaultValue == 0;
  LErrorsNumber = -32001;
  EMailAddress = " dev@example.org";
  EMailObject = "'Crash' = bad; ";
  for (std::size_t i = 0; i < std::size(messages); ++i) {
    RealTypeString->Add("E" + std::to_string(i));
    RealMessageString->Add(messages[i]);
    EMailMessage->Add(i % 2 ? " line " + std::to_string(i) : "");
  }
  RealDLLString->Add("C:\\Projects\\Tools.dpr");

  const std::string path = dir_ / "options.ini";
  // Saved twice: once into a new file, once over the section just written.
  for (int pass = 0; pass < 2; ++pass) {
    SaveLogOptions(path);
    std::vector<std::string> before;
    // An Entry row's name is just a prefix and no key, so it gets an empty placeholder; that keeps
    // before[r] in step with kOptionKeys[r].
    for (const OptionKey& row : kOptionKeys)
      before.push_back(row.form == KeyForm::Entry ? "" : Loaded(std::string(row.name)));
    // The lists need copies because ClearLogOptions empties the originals. Without that clearing,
    // the comparison could pass on values left from before the load.
    TStringList types, messagesSaved, dlls, lines;
    types.Assign(*RealTypeString);
    messagesSaved.Assign(*RealMessageString);
    dlls.Assign(*RealDLLString);
    lines.Assign(*EMailMessage);
    ClearLogOptions();
    LoadLogOptions(path);
    // Count rows are compared here too, which covers the lengths of the type and mail lists before
    // they are indexed below.
    for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
      if (kOptionKeys[r].form == KeyForm::Entry) continue;
      EXPECT_EQ(Loaded(std::string(kOptionKeys[r].name)), before[r]) << kOptionKeys[r].name;
    }
    // Stops the test on a wrong length, since the loop below would otherwise compare the wrong
    // number of entries.
    ASSERT_EQ(RealMessageString->Count(), static_cast<int>(std::size(messages)));
    for (int i = 0; i < RealMessageString->Count(); ++i) {
      EXPECT_EQ(RealMessageString->Get(i), messagesSaved.Get(i)) << "message " << i;
      EXPECT_EQ(RealTypeString->Get(i), types.Get(i));
      EXPECT_EQ(EMailMessage->Get(i), lines.Get(i));
    }
    EXPECT_EQ(RealDLLString->Get(0), dlls.Get(0));
  }
  // A reader that knows only the keys sees each message's first line.
  const platform::IniFile plain(path);
  for (std::size_t i = 0; i < std::size(messages); ++i) {
    const std::string& m = messages[i];
    EXPECT_EQ(plain.document().ReadString("Errantscribe", "M" + std::to_string(i), "<none>"),
              m.substr(0, m.find_first_of("\r\n")))
        << "message " << i;
  }
}

TEST_F(OptionFileTest, ListsOfNoneOneAndMany) {
  const std::string path = dir_ / "options.ini";
  // The same file is reused, so the saves of 1 and 300 entries go over the section of the pass
  // before, whose "Count=0" has it erased first. 300 also takes the indexes to three digits, up to
  // DLL299.
  for (const int n : {0, 1, 300}) {
    ClearLogOptions();
    for (int i = 0; i < n; ++i) RealDLLString->Add("P" + std::to_string(i) + ".dpr");
    SaveLogOptions(path);
    const std::string bytes = ReadBytes(path);
    // The line end is part of the search so that a count of 1 cannot match a longer number
    // starting with 1.
    EXPECT_NE(bytes.find("DLL Count=" + std::to_string(n) + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("T0="), std::string::npos) << "list keys for an empty list";
    RealDLLString->Clear();
    LoadLogOptions(path);
    ASSERT_EQ(RealDLLString->Count(), n);
    // With no entries there is no last one, and n - 1 would be -1.
    if (n) {
      EXPECT_EQ(RealDLLString->Get(n - 1), "P" + std::to_string(n - 1) + ".dpr");
    }
  }
}

TEST_F(OptionFileTest, ContinuationKeysLeftBehindNeverChangeWhatLoads) {
  const std::string path = dir_ / "options.ini";
  RealTypeString->Add("E");
  RealMessageString->Add("first\r\nsecond\r\nthird");
  SaveLogOptions(path);
  // A message with breaks takes two keys: "M0" holds its first line for plain readers, and "M0
  // Text" holds the whole message with the breaks written as \r and \n.
  EXPECT_NE(ReadBytes(path).find("M0=first\r\nM0 Text=first\\r\\nsecond\\r\\nthird\r\n"), std::string::npos);

  // A hand-edited section that is kept (count -1) and a shorter, single-line message.
  platform::IniFile(path).WriteString("Errantscribe", "Count", "-1");
  // Since -1 keeps the old section, "M0 Text" from the first save would survive unless the save
  // removes it, and would then contradict the new message.
  RealMessageString->Put(0, "first");
  SaveLogOptions(path);
  EXPECT_EQ(ReadBytes(path).find("M0 Text"), std::string::npos);
  LoadLogOptions(path);
  EXPECT_EQ(Loaded("M0"), "first");

  // Another program rewrites the first line and leaves the continuation as it was.
  RealMessageString->Put(0, "first\nsecond");
  SaveLogOptions(path);
  // "M0" now reads "changed" while the first line in "M0 Text" is still "first". The load must
  // notice the mismatch and take "M0" alone.
  platform::IniFile(path).WriteString("Errantscribe", "M0", "changed");
  LoadLogOptions(path);
  EXPECT_EQ(Loaded("M0"), "changed");
}

TEST_F(OptionFileTest, UnstorableTextIsRefusedByKeyAndNothingIsWritten) {
  struct Case {
    const char* key;
    void (*set)();
  };
  // Written raw, the first value would start a line of its own and set Activate, and the second
  // would open a section [X]. SetExample has filled index 0, so Put(0) has an entry to replace and
  // the added DLL becomes DLL1. The string with a NUL needs its explicit length 3, or it would end
  // after "a".
  const Case cases[] = {
      {"T0", [] { RealTypeString->Put(0, "EBad\r\nActivate=0"); }},
      {"DLL1", [] { RealDLLString->Add("A.dpr\n[X]"); }},
      {"Email Address", [] { EMailAddress = "a\rb"; }},
      {"Email Object", [] { EMailObject = std::string("a\0b", 3); }},
      {"Line1", [] { EMailMessage->Add("ok"); EMailMessage->Add("x\ny"); }},
  };
  const std::string path = dir_ / "host.dof";
  // Count=2 would have the old section erased, so a save that erased before checking all values
  // would be caught by the byte comparisons.
  const std::string original = "[Compiler]\r\nD=1\r\n[Errantscribe]\r\nCount=2\r\nT0=a\r\nM0=\r\n";
  for (const Case& c : cases) {
    ClearLogOptions();
    SetExample();
    c.set();
    WriteBytes(path, original);
    try {
      SaveLogOptions(path);
      ADD_FAILURE() << c.key << ": no error";
    } catch (const platform::UnstorableTextError& error) {
      // The message must name the offending key right after the section, for example "] DLL1:
      // value".
      EXPECT_NE(std::string(error.what()).find("] " + std::string(c.key) + ": value"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(ReadBytes(path), original) << c.key;
    // The same save is repeated on a document in memory, because an unchanged file alone does not
    // show that the document was left alone.
    platform::IniDocument text("t.ini", original);
    EXPECT_THROW(SaveOptions(text), platform::UnstorableTextError);
    EXPECT_EQ(text.bytes(), original) << c.key << ": the text in memory changed";
  }
}

TEST_F(OptionFileTest, SaveThatFailsAtAnySizeLeavesTheFileByteForByte) {
  const std::string path = dir_ / "host.dof";
  const std::string original = ReadBytes("testdata/bratpidd_Project1.dof");
  ASSERT_FALSE(original.empty());
  // Each of these entries takes at least 30 bytes in the file, so together they need 6000 or more,
  // and the save runs out of space even with the largest room of 5000.
  for (int i = 0; i < 200; ++i) RealDLLString->Add("C:\\Projects\\Library" + std::to_string(i) + ".dpr");
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{700}, std::size_t{5000}}) {
    WriteBytes(path, original);
    // The outcome travels back as a number and is checked outside the limited run. The limit is
    // the original size plus `room`, so the rooms make the write fail at its start, after one byte
    // and further in.
    const int result = platform::test::RunWithFileSizeLimit(original.size() + room, [&] {
      try {
        SaveLogOptions(path);
      } catch (const platform::WriteError& error) {
        return error.path() == path ? 0 : 2;
      }
      return 1;
    });
    EXPECT_EQ(result, 0) << "room " << room << ": 1 no error, 2 error without the path";
    EXPECT_EQ(ReadBytes(path), original) << "room " << room;
    // The host must be the sole entry, so a failed save may not leave a temporary file beside it.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"host.dof"}) << "room " << room;
  }
}

}  // namespace
}  // namespace options
