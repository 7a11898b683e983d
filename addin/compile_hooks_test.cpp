#include "addin/compile_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "addin/main_unit.h"
#include "addin/testing/fake_host.h"
#include "options/qh_option.h"
#include "platform/text/ascii_text.h"
#include "platform/errors.h"
#include "platform/message_box/message_box.h"
#include "platform/testing/files.h"

namespace addin {
namespace {

namespace fs = std::filesystem;
using test::Kind;

// The after-link step of the test build: records the executables it was called with.
std::vector<std::string>& AppendCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void RecordAppend(const std::string& exePath, linetable::HostVersion version) {
  EXPECT_EQ(version, linetable::HostVersion::V4);
  AppendCalls().push_back(exePath);
}
using platform::test::WriteBytes;

const std::string kDemo = "program Demo;\r\n\r\nuses\r\n  Forms;\r\nbegin end.\r\n";
const std::string kEntry = "\r\n  Errantscribe,";
constexpr double kRecorded = 12345.5;  // a LastExeTime no test run produces

// A loaded package, a fake host with one open project C/Demo.dpr in a fresh folder, and the
// notifier that the host calls. After each test every host object is released, and no writer
// was asked for while a reader was out.
class CompileHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options::QhOptionStartup();
    MainStartup({linetable::HostVersion::V4, &RecordAppend});
    AppendCalls().clear();
    host_.projectName = Path("Demo.dpr");
    host_.buffer = kDemo;
  }
  void TearDown() override {
    EXPECT_EQ(host_.AliveTotal(), 0) << "host objects not released";
    EXPECT_FALSE(host_.writerWhileReaderAlive);
    options::QhOptionShutdown();
  }

  std::string Path(const std::string& name) const { return folder_ / name; }
  void Event(std::uint8_t code, bool flag = true) {
    const bool before = flag;
    notifier_.HandleIdeEvent(code, flag);
    EXPECT_EQ(flag, before);
  }
  // Times count from one instant taken when the test starts, so that two files touched with the
  // same offset get exactly the same time even when a millisecond boundary passes in between.
  void Touch(const std::string& name, int secondsFromStart) {
    WriteBytes(Path(name), "MZ");
    fs::last_write_time(Path(name), start_ + std::chrono::seconds(secondsFromStart));
  }
  const std::vector<std::string>& Appended() const { return AppendCalls(); }

  const fs::file_time_type start_ = fs::file_time_type::clock::now();
  platform::test::TempFolder folder_;
  test::FakeHostState host_;
  test::FakeToolServices services_{host_};
  test::ToolServicesScope scope_{&services_};
  TNewAddIn notifier_;  // freed by the test's scope, not with Free
};

TEST_F(CompileHooksTest, BeforeCompileInsertsTheEntryAndAfterLoggingOffRemovesIt) {
  Event(0);
  EXPECT_EQ(host_.writerCalls, (std::vector<std::string>{"CopyTo 21", "Insert " + kEntry}));
  EXPECT_EQ(host_.buffer, "program Demo;\r\n\r\nuses" + kEntry + "\r\n  Forms;\r\nbegin end.\r\n");

  host_.writerCalls.clear();
  Event(0);  // already named: no writer
  EXPECT_EQ(host_.created[Kind::Writer], 1);

  options::ActivateLog = false;
  Event(0);
  EXPECT_EQ(host_.writerCalls, (std::vector<std::string>{"CopyTo 21", "DeleteTo 38"}));
  EXPECT_EQ(host_.buffer, kDemo);
  EXPECT_EQ(host_.modulesAskedFor.back(), Path("Demo.dpr"));
}

// Logging on that finds no place outside a conditional block changes nothing and says so in
// one warning box naming the block's line; the bookkeeping still runs.
TEST_F(CompileHooksTest, NoPlaceOutsideAConditionalIsAWarningAndNoEdit) {
  platform::RecordingMessageBoxes boxes;
  platform::SetMessageBoxes(&boxes);
  const std::string source = "program Demo;\r\n{$IFDEF FPC}uses cthreads, Classes;{$ENDIF}\r\nbegin end.\r\n";
  host_.buffer = source;
  Touch("Demo.exe", 0);
  Event(0);
  platform::SetMessageBoxes(nullptr);
  EXPECT_EQ(host_.buffer, source);
  EXPECT_EQ(host_.created[Kind::Writer], 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text.rfind("No place outside a conditional for Errantscribe", 0), 0u) << boxes.shown()[0].text;
  EXPECT_NE(boxes.shown()[0].text.find("line 2"), std::string::npos);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MessageIcon::Warning);
  EXPECT_NE(LastExeTime, 0.0);
}

// Events 0 that stop before the module leave LastExeTime and the map file alone.
TEST_F(CompileHooksTest, StopsSilentlyWithoutToolServicesProjectOrModule) {
  struct Case {
    const char* name;
    bool services;
    std::string project;
    bool module;
  } cases[] = {
      {"no tool services", false, "Demo.dpr", true},
      {"no project name", true, "", true},
      {"no module", true, "Demo.dpr", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.projectName = c.project.empty() ? "" : Path(c.project);
    host_.hasModule = c.module;
    WriteBytes(Path("Demo.map"), "map");
    LastExeTime = kRecorded;
    {
      test::ToolServicesScope scope(c.services ? &services_ : nullptr);
      Event(0);
      Event(1);
    }
    EXPECT_EQ(LastExeTime, kRecorded);
    EXPECT_TRUE(fs::exists(Path("Demo.map")));
    EXPECT_TRUE(host_.writerCalls.empty());
    EXPECT_TRUE(Appended().empty());
  }
}

// Without an editor, reader or writer there is no edit, but the time stamp is still recorded
// and the old map deleted; so too for sources that are not programs and with logging off.
TEST_F(CompileHooksTest, BookkeepingRunsWheneverTheModuleWasFound) {
  struct Case {
    const char* name;
    bool editor = true, reader = true, writer = true;
    std::string project = "Demo.dpr";
    std::string source = kDemo;
    bool activate = true;
  } cases[] = {
      {.name = "no editor", .editor = false},
      {.name = "no reader", .reader = false},
      {.name = "no writer", .writer = false},
      {.name = "package source", .project = "Tools.dpk", .source = "package Tools;\r\nrequires vcl50;\r\nend.\r\n"},
      {.name = "library source", .project = "Helper.dpr", .source = "library Helper;\r\nuses SysUtils;\r\nend.\r\n"},
      {.name = "logging off", .activate = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = {};
    host_.projectName = Path(c.project);
    host_.buffer = c.source;
    host_.hasEditor = c.editor;
    host_.hasReader = c.reader;
    host_.hasWriter = c.writer;
    options::ActivateLog = c.activate;
    const std::string map = Path(c.project.substr(0, c.project.size() - 3) + "map");
    WriteBytes(map, "map");
    LastExeTime = kRecorded;
    Event(0);
    EXPECT_EQ(host_.buffer, c.source);
    EXPECT_EQ(host_.created[Kind::Writer], 0);
    EXPECT_EQ(LastExeTime, -1.0);  // no executable
    EXPECT_FALSE(fs::exists(map));
    EXPECT_EQ(host_.AliveTotal(), 0);
  }
}

// A uses clause that starts in the first 10000 characters is read through the host's reader
// to its end: an entry beyond them is seen (no second copy goes in) and can be taken out.
TEST_F(CompileHooksTest, ReadsAUsesClauseThatRunsPastTheWindowToItsEnd) {
  std::string source = "program Big;\r\nuses\r\n  Forms,\r\n";
  while (source.size() < 30000) source += "  Unit" + std::to_string(source.size()) + ",\r\n";
  const std::size_t lastComma = source.size() - 3;
  source += "  Errantscribe;\r\nbegin end.\r\n";
  host_.buffer = source;
  Event(0);
  EXPECT_EQ(host_.buffer, source);
  EXPECT_EQ(host_.created[Kind::Writer], 0);

  options::ActivateLog = false;
  Event(0);
  EXPECT_EQ(host_.buffer, source.substr(0, lastComma) + ";\r\nbegin end.\r\n");
}

TEST_F(CompileHooksTest, HostErrorsPropagateAfterEveryObjectIsReleased) {
  for (bool readerFails : {true, false}) {
    SCOPED_TRACE(readerFails ? "reader throws" : "writer throws");
    host_.readerThrows = readerFails;
    host_.writerThrows = !readerFails;
    LastExeTime = kRecorded;
    EXPECT_THROW(Event(0), test::HostError);
    EXPECT_EQ(host_.AliveTotal(), 0);
    EXPECT_EQ(LastExeTime, kRecorded);  // the bookkeeping did not run
  }
}

TEST_F(CompileHooksTest, OtherEventsAndFailedCompilesDoNothing) {
  Touch("Demo.exe", -100);
  Event(0);
  const double recorded = LastExeTime;
  Touch("Demo.exe", 0);
  Event(1, false);
  for (int code = 2; code < 256; code += 37) Event(static_cast<std::uint8_t>(code));
  EXPECT_EQ(LastExeTime, recorded);
  EXPECT_TRUE(Appended().empty());
  bool cancel = false;
  notifier_.HandleFileEvent(toolintf::TFileNotification::FileOpening, Path("Demo.dpr"), cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(host_.created[Kind::Module], 1);
}

TEST_F(CompileHooksTest, AppendsOnlyWhenTheExecutableIsNew) {
  // No executable before the compile: -1.0, and the one the compile makes counts as new.
  Event(0);
  EXPECT_EQ(LastExeTime, -1.0);
  Touch("Demo.exe", -100);
  Event(1);
  EXPECT_EQ(Appended(), std::vector<std::string>{Path("Demo.exe")});

  // Nothing relinked: the times are equal.
  Event(0);
  Event(1);
  EXPECT_EQ(Appended().size(), 1u);

  // Relinked.
  Event(0);
  Touch("Demo.exe", -50);
  Event(1);
  EXPECT_EQ(Appended().size(), 2u);

  // Logging off: event 0 still records, event 1 does nothing.
  options::ActivateLog = false;
  Event(0);
  EXPECT_EQ(LastExeTime, FileDateTime(Path("Demo.exe")));
  Touch("Demo.exe", -10);
  Event(1);
  EXPECT_EQ(Appended().size(), 2u);
}

TEST_F(CompileHooksTest, FirstCompileAfterLoadWithoutARecordingDoesNothing) {
  host_.hasModule = false;
  Touch("Demo.exe", 0);
  Event(0);
  Event(1);
  EXPECT_EQ(LastExeTime, 0.0);
  EXPECT_TRUE(Appended().empty());
}

// LastExeTime belongs to no project: event 1 compares with the last recording, whichever
// project it was made for.
TEST_F(CompileHooksTest, LastExeTimeCarriesAcrossProjects) {
  Touch("Demo.exe", -100);
  Touch("Other.exe", -100);
  Event(0);  // records Demo.exe
  host_.projectName = Path("Other.dpr");
  host_.hasModule = false;
  Event(0);  // stops before recording
  Event(1);  // Other.exe has the same time as Demo.exe had
  EXPECT_TRUE(Appended().empty());
  Touch("Other.exe", -20);
  Event(1);
  EXPECT_EQ(Appended(), std::vector<std::string>{Path("Other.exe")});
}

TEST(FileDateTimeTest, AFileThatCannotBeOpenedIsATypedErrorNamingIt) {
  platform::test::TempFolder folder;
  const std::string missing = folder / "Gone.exe";
  try {
    FileDateTime(missing);
    FAIL() << "no error";
  } catch (const platform::FileOpenError& error) {
    EXPECT_EQ(error.path(), missing);
  }
}

// The executable's and the map's paths cut three characters whatever the extension.
TEST(ReplaceLastThreeTest, CutsThreeCharactersWhateverTheExtension) {
  using platform::ReplaceLastThree;
  EXPECT_EQ(ReplaceLastThree("C:\\Work\\Demo.dpr", "exe"), "C:\\Work\\Demo.exe");
  EXPECT_EQ(ReplaceLastThree("Tools.dpk", "exe"), "Tools.exe");
  EXPECT_EQ(ReplaceLastThree("Tools.exe", "map"), "Tools.map");
  EXPECT_EQ(ReplaceLastThree("a.pp", "exe"), "aexe");  // three characters, not the extension
  EXPECT_EQ(ReplaceLastThree("ab", "exe"), "exe");
}

}  // namespace
}  // namespace addin
