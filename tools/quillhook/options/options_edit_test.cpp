// `quillhook options edit` with a change made by `quillhook options set` while the dialog is
// open: OK saves what the person changed onto the file as it is then, so both changes stay.
// The dialog runs on the headless backend, whose script stands for the person.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "forms/controls.h"
#include "forms/headless.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options/edit_option_file.h"
#include "tools/quillhook/options/options_command.h"
#include "tools/quillhook/testing/cli_fixture.h"

namespace quillhook {

std::string printed;  // what the code under test printed as errors
void PrintError(std::string_view message) { printed += std::string(message) + "\n"; }

namespace test {
namespace {

// What the person does in the options dialog before pressing Enter.
using PersonEdit = std::function<void(forms::TForm&)>;

template <class Control>
Control& Find(forms::TForm& form, const char* name) {
  forms::TControl* control = form.FindControl(name);
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *static_cast<Control*>(control);
}

void Nothing(forms::TForm&) {}

TEST(OptionsEditTest, OkKeepsWhatOptionsSetChangedWhileTheDialogWasOpen) {
  const struct {
    const char* name;
    std::vector<std::string> set;  // the words after `options set FILE`, run while the dialog is open
    std::string input;             // its standard input
    PersonEdit person;
    std::vector<std::string> expected;  // lines of the file afterwards
    std::vector<std::string> gone;      // lines it must not hold
  } cases[] = {
      {"check box and DLL list, nothing edited", {"Send Email=on", "--dll", "Reports.dpr"}, "", Nothing,
       {"Send Email=1", "DLL Count=1", "DLL0=Reports.dpr"}, {"Send Email=0", "DLL Count=0"}},
      {"text beside a check box", {"Email Address=b@example.org"}, "",
       [](forms::TForm& f) { Find<forms::TCheckBox>(f, "SaveAll").UserClick(); },
       {"Email Address=b@example.org", "Save All=1"}, {}},
      {"number beside a text", {"Errors Number=25"}, "",
       [](forms::TForm& f) { Find<forms::TEdit>(f, "Address").UserEdited("me@example.org"); },
       {"Errors Number=25", "Email Address=me@example.org"}, {}},
      {"ignore list beside a check box", {"--ignore", "EAbort=stop"}, "",
       [](forms::TForm& f) { Find<forms::TCheckBox>(f, "Send_Email").UserClick(); },
       {"Count=1", "T0=EAbort", "M0=stop", "Send Email=1"}, {}},
      {"message lines beside a number", {"--email-message-file", "-"}, "It broke.\nSorry.\n",
       [](forms::TForm& f) { Find<forms::TEdit>(f, "ErrorsNumber").UserEdited("9"); },
       {"EMail Message Line Count=2", "Line0=It broke.", "Line1=Sorry.", "Errors Number=9"}, {}},
      {"number changed by both: the person's stands", {"Errors Number=25"}, "",
       [](forms::TForm& f) { Find<forms::TEdit>(f, "ErrorsNumber").UserEdited("9"); },
       {"Errors Number=9"}, {"Errors Number=25"}},
      {"message edited by both: the person's lines stand", {"--email-message-file", "-"}, "Theirs\n",
       [](forms::TForm& f) { Find<forms::TMemo>(f, "Msg").UserEdited("Mine\r\nToo"); },
       {"EMail Message Line Count=2", "Line0=Mine", "Line1=Too"}, {"Line0=Theirs"}},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string file = dir / "e.dof";
    WriteBytes(file, "[Compiler]\r\nD=1\r\n");
    auto backend = std::make_unique<forms::HeadlessBackend>();
    ProgramResult set;
    backend->QueueModal([&](forms::TForm& form) {
      std::vector<std::string> argv{QUILLHOOK_BINARY, "options", "set", "e.dof"};
      argv.insert(argv.end(), c.set.begin(), c.set.end());
      ProgramRun run(argv);
      run.folder = dir.path();
      run.input = c.input;
      set = RunProgram(run);
      c.person(form);
      form.UserEnter();
    });
    int exitCode = -1;
    {
      const OptionSetScope scope;
      exitCode = EditOptionFile(file, std::move(backend));
    }
    ASSERT_EQ(set.exitCode, 0) << c.name << ": " << set;
    EXPECT_EQ(exitCode, kExitSuccess) << c.name;
    const std::string text = ReadBytes(file);
    for (const std::string& line : c.expected)
      EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << c.name << ": " << line << " in\n" << text;
    for (const std::string& line : c.gone)
      EXPECT_EQ(text.find("\r\n" + line + "\r\n"), std::string::npos) << c.name << ": " << line << " in\n" << text;
    EXPECT_EQ(text.rfind("[Compiler]\r\nD=1\r\n", 0), 0u) << c.name;
  }
}

// A value the dialog shows otherwise than the file holds it (a count past the range the dialog
// edits shows as the range's end) is no change of the person's: OK with nothing edited keeps it.
TEST(OptionsEditTest, OkWithNothingEditedKeepsAValueTheDialogShowsOtherwise) {
  TempFolder dir;
  const std::string file = dir / "e.dof";
  WriteBytes(file, "[Errantscribe]\r\nErrors Number=50000\r\n");
  auto backend = std::make_unique<forms::HeadlessBackend>();
  backend->QueueModal([](forms::TForm& form) { form.UserEnter(); });
  {
    const OptionSetScope scope;
    EXPECT_EQ(EditOptionFile(file, std::move(backend)), kExitSuccess);
  }
  const std::string text = ReadBytes(file);
  EXPECT_NE(text.find("\r\nErrors Number=50000\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace test
}  // namespace quillhook
