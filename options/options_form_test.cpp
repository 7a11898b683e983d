// The options dialog's loading, enable rules, key filter and commit.
#include "options/options_form.h"

#include <filesystem>

#include "options/qh_consts.h"
#include "options/testing/dialog_fixture.h"
#include "platform/files/path_parts.h"
#include "platform/registry/memory_registry.h"
#include "platform/testing/files.h"

namespace options::test {
namespace {

using forms::TModalResult;

using OptionsFormTest = DialogTest;

// Where the default save goes: the host's default project options file as a local path.
std::string DefaultFile() { return platform::LocalPath(std::string(kRoot) + "\\Bin\\DefProj.dof"); }

// A host installed in `root` whose default file, Bin/DefProj.dof, holds `contents`; its path.
std::string HostWithDefaultFile(const platform::test::TempFolder& root, std::string_view contents) {
  // DefaultPath looks up this same key: the host prefix followed by BuildVersionText, which is
  // "5.0" unless a build hands in another text. The test's literal has to match that text, or the
  // default path falls back to the bare "\Bin\DefProj.dof" and never reaches the file written
  // below.
  platform::SharedMemoryRegistry().SetString(platform::RegistryRoot::LocalMachine, std::string(kHostKeyPrefix) + "5.0",
                                             kRootDirValue, root.path().string());
  std::filesystem::create_directories(root.path() / "Bin");
  const std::string defaults = root / "Bin/DefProj.dof";
  platform::test::WriteBytes(defaults, contents);
  return defaults;
}

// Show is not called here, so these are the states before FormShow has loaded anything. They
// matter to the later tests: a rule that runs only when a box changes depends on what the box held
// beforehand.
TEST_F(OptionsFormTest, ANewDialogHasTheLayoutsStatesAndFormCreatesCaptions) {
  auto dialog = NewDialog();
  EXPECT_EQ(dialog->Caption(), "Errantscribe Options");
  EXPECT_EQ(dialog->Add->Caption(), "   Add...");
  EXPECT_EQ(dialog->WriteAddNoLine->Caption(), "Include the Address wihtout number line");
  EXPECT_EQ(dialog->OpenDLL->Title, "Open DLL");
  EXPECT_EQ(dialog->OpenDLL->Filter, "DLL project file (*.dpr)|*.dpr");
  EXPECT_EQ(dialog->OpenDLL->DefaultExt, "dpr");
  EXPECT_EQ(dialog->ErrorsNumber->Text(), "0");
  EXPECT_EQ(dialog->Exceptions->RowCount(), 12);
  for (forms::TCheckBox* box : {dialog->Activate, dialog->Activate_Handle, dialog->Send_Email, dialog->RewriteLog,
                                dialog->LogNotDuplicate, dialog->CompName, dialog->VersionNumber})
    EXPECT_TRUE(box->Checked()) << box->Name();
  for (forms::TCheckBox* box : {dialog->Default, dialog->SaveAll, dialog->WriteAddress, dialog->WriteAddNoLine})
    EXPECT_FALSE(box->Checked()) << box->Name();
  // The disabled group fits the checked boxes above. With RewriteLog checked, the count controls
  // and VersionNumber are locked, and with WriteAddress unchecked, so is WriteAddNoLine.
  for (forms::TControl* control : std::initializer_list<forms::TControl*>{
           dialog->LogNumbers, dialog->ErrorsNumber, dialog->UpDown, dialog->WriteAddNoLine, dialog->VersionNumber})
    EXPECT_FALSE(control->Enabled()) << control->Name();
  EXPECT_TRUE(dialog->RewriteLog->Enabled());
}

// What the log-file page shows after FormShow, for option sets the rules have to reconcile.
struct Shown {
  // The cases fill these fields by position, so their order is part of the table. countEnabled
  // stands for three controls, LogNumbers, ErrorsNumber and UpDown, which have to agree.
  bool rewriteChecked, rewriteEnabled, countEnabled, versionChecked, versionEnabled, noLineChecked,
      noLineEnabled;
};

// Each case sets five committed options, shows a new dialog and compares the resulting states.
// Take rewrite on with version off: RewriteLog is already checked in the layout, so loading true
// changes nothing and no rule checks VersionNumber, which stays off but disabled. With save all
// and rewrite both on, SaveAll first unchecks and disables RewriteLog. Loading then checks it
// again, and that change does check and lock VersionNumber.
TEST_F(OptionsFormTest, FormShowRunsTheEnableRulesOnlyWhereABoxChanges) {
  struct Case {
    const char* name;
    bool saveAll, rewrite, version, writeAddress, noLine;
    Shown shown;
  } cases[] = {
      {"defaults", false, true, true, false, false, {true, true, false, true, false, false, false}},
      {"rewrite on, version off: version stays off but disabled", false, true, false, false, false,
       {true, true, false, false, false, false, false}},
      {"rewrite off: count and version enabled", false, false, true, false, false,
       {false, true, true, true, true, false, false}},
      {"save all: rewrite unchecked and disabled", true, false, true, false, false,
       {false, false, false, true, true, false, false}},
      {"save all and rewrite both on: rewrite checked again after save all", true, true, true, false, false,
       {true, false, false, true, false, false, false}},
      {"no-line on without address: shown checked but disabled", false, true, true, false, true,
       {true, true, false, true, false, true, false}},
      {"address and no-line on", false, true, true, true, true, {true, true, false, true, false, true, true}},
  };
  // No reset is needed between cases, because each one overwrites all five options that the
  // expectations depend on.
  for (const Case& c : cases) {
    LSaveAll = c.saveAll;
    LRewriteLog = c.rewrite;
    LVersionNumber = c.version;
    LWriteAddress = c.writeAddress;
    LWriteAddNoLine = c.noLine;
    auto dialog = NewDialog();
    // The script is empty because loading alone is under test. The states are read after Show
    // returns, so the controls must keep them once the dialog has closed.
    Show(*dialog, [](forms::TForm&) {});
    const Shown got{dialog->RewriteLog->Checked(),     dialog->RewriteLog->Enabled(),
                    dialog->ErrorsNumber->Enabled(),   dialog->VersionNumber->Checked(),
                    dialog->VersionNumber->Enabled(),  dialog->WriteAddNoLine->Checked(),
                    dialog->WriteAddNoLine->Enabled()};
    EXPECT_EQ(got.rewriteChecked, c.shown.rewriteChecked) << c.name;
    EXPECT_EQ(got.rewriteEnabled, c.shown.rewriteEnabled) << c.name;
    EXPECT_EQ(got.countEnabled, c.shown.countEnabled) << c.name;
    EXPECT_EQ(got.versionChecked, c.shown.versionChecked) << c.name;
    EXPECT_EQ(got.versionEnabled, c.shown.versionEnabled) << c.name;
    EXPECT_EQ(got.noLineChecked, c.shown.noLineChecked) << c.name;
    EXPECT_EQ(got.noLineEnabled, c.shown.noLineEnabled) << c.name;
    // The remaining two count controls are held to the state of ErrorsNumber, which was itself
    // checked against the table above.
    EXPECT_EQ(dialog->LogNumbers->Enabled(), got.countEnabled) << c.name;
    EXPECT_EQ(dialog->UpDown->Enabled(), got.countEnabled) << c.name;
  }
}

// The clicks form one sequence in which each block starts from the states the previous one left,
// so reordering them changes what the expectations mean.
TEST_F(OptionsFormTest, ClicksOnTheLogFilePageFollowTheEnableRules) {
  auto dialog = NewDialog();
  Show(*dialog, [&](forms::TForm&) {
    // Unchecking RewriteLog by itself enables the count, yet here the count must end disabled:
    // SaveAll's own effect on the count has to win. VersionNumber is released all the same.
    dialog->SaveAll->UserClick();  // on
    EXPECT_FALSE(dialog->RewriteLog->Checked());
    EXPECT_FALSE(dialog->RewriteLog->Enabled());
    EXPECT_FALSE(dialog->ErrorsNumber->Enabled());
    EXPECT_TRUE(dialog->VersionNumber->Enabled());
    // Turning SaveAll off gives RewriteLog back to the user but does not restore its earlier check
    // mark, so the count controls become usable too.
    dialog->SaveAll->UserClick();  // off again
    EXPECT_FALSE(dialog->RewriteLog->Checked());
    EXPECT_TRUE(dialog->RewriteLog->Enabled());
    EXPECT_TRUE(dialog->ErrorsNumber->Enabled());

    // Clearing the box first makes the next step meaningful: if VersionNumber were still checked,
    // the test could not tell that RewriteLog checks it.
    dialog->VersionNumber->UserClick();  // off while enabled
    dialog->RewriteLog->UserClick();     // on: version checked and disabled, count disabled
    EXPECT_TRUE(dialog->VersionNumber->Checked());
    EXPECT_FALSE(dialog->VersionNumber->Enabled());
    EXPECT_FALSE(dialog->UpDown->Enabled());
    dialog->RewriteLog->UserClick();  // off: version enabled and still checked, count enabled
    EXPECT_TRUE(dialog->VersionNumber->Checked());
    EXPECT_TRUE(dialog->VersionNumber->Enabled());
    EXPECT_TRUE(dialog->UpDown->Enabled());

    // WriteAddNoLine starts disabled, so WriteAddress has to be checked before the user can click
    // it. Unchecking WriteAddress must then clear the dependent box as well as disable it, or a
    // hidden choice would be committed.
    dialog->WriteAddress->UserClick();  // on
    dialog->WriteAddNoLine->UserClick();
    EXPECT_TRUE(dialog->WriteAddNoLine->Checked());
    dialog->WriteAddress->UserClick();  // off
    EXPECT_FALSE(dialog->WriteAddNoLine->Checked());
    EXPECT_FALSE(dialog->WriteAddNoLine->Enabled());
  });
}

// UserKeyPress returns the character that survives the key handler, with '\0' meaning the key was
// swallowed. All 256 byte values are tried. Code 0 expects '\0' either way, so it proves nothing
// by itself.
TEST_F(OptionsFormTest, TheCountFieldTakesOnlyDigitsAndBackspace) {
  auto dialog = NewDialog();
  for (int code = 0; code < 256; ++code) {
    // Where char is signed, codes from 128 up turn negative here. They must still be refused, so a
    // handler that indexes a table by the character would need care.
    const char typed = static_cast<char>(code);
    const bool passes = (typed >= '0' && typed <= '9') || code == 8;
    EXPECT_EQ(dialog->ErrorsNumber->UserKeyPress(typed), passes ? typed : '\0') << "code " << code;
  }
}

// The limits apply in both directions. A loaded 70000 is shown as 32000, and a typed 40000 is
// committed as 32000. Rows that type back what was shown check that the clamped value is also the
// one committed: a loaded -5 shows "0" and commits 0.
TEST_F(OptionsFormTest, TheCountIsShownAndCommittedWithinZeroTo32000) {
  struct Case {
    const char* name;
    std::int32_t loaded;
    std::string shown;
    std::string typed;  // what the user leaves in the field
    std::int32_t committed;
  } cases[] = {
      {"in range", 250, "250", "250", 250},
      {"loaded above the range shows the top", 70000, "32000", "32000", 32000},
      {"loaded below the range shows zero", -5, "0", "0", 0},
      {"typed above the range commits the top", 0, "0", "40000", 32000},
      {"an empty field commits zero", 12, "12", "", 0},
  };
  for (const Case& c : cases) {
    // RewriteLog is off so that the count field is enabled; with it on, the user could not type
    // there.
    LRewriteLog = false;
    LErrorsNumber = c.loaded;
    auto dialog = NewDialog();
    Show(*dialog, [&](forms::TForm&) {
      // This has to be checked inside the script, before the edit on the next line replaces the
      // loaded text.
      EXPECT_EQ(dialog->ErrorsNumber->Text(), c.shown) << c.name;
      dialog->ErrorsNumber->UserEdited(c.typed);
      dialog->OK->UserClick();
    });
    EXPECT_EQ(LErrorsNumber, c.committed) << c.name;
  }
}

// Edits every control of the dialog away from the defaults.
void EditEverything(TOptionsForm& dialog) {
  // UserClick toggles, so the outcome depends on the defaults: the first two boxes go from on to
  // off, and Send_Email goes from off to on.
  dialog.Activate->UserClick();
  dialog.Activate_Handle->UserClick();
  dialog.Send_Email->UserClick();
  dialog.Address->UserEdited("me@example.org");
  dialog.Obj->UserEdited("crash");
  dialog.Msg->UserEdited("line one\nline two");
  // Checking SaveAll also unchecks and disables RewriteLog, which is why RewriteLog gets no click
  // of its own. VersionNumber is left alone too and stays checked.
  dialog.SaveAll->UserClick();
  dialog.LogNotDuplicate->UserClick();
  // WriteAddress comes first because WriteAddNoLine is disabled until it is checked.
  dialog.WriteAddress->UserClick();
  dialog.WriteAddNoLine->UserClick();
  for (forms::TCheckBox* box : {dialog.CompName, dialog.TheDate, dialog.TheTime, dialog.ActiveForm,
                                dialog.ActiveControl, dialog.ExceptionType, dialog.ExceptionMessage})
    box->UserClick();
  // The lists have no control here, so the working copies are edited directly. This must happen
  // while the dialog is shown, since a showing refills them from the committed lists. One type and
  // one message are added together to keep those two lists the same length.
  TypeString->Add("EFoo");
  MessageString->Add("bar");
  DLLString->Add("Lib.dpr");
}

TEST_F(OptionsFormTest, OkCommitsEveryControlAndEveryList) {
  auto dialog = NewDialog();
  // The dialog is left with Enter rather than a click on OK, so this also checks that the key
  // leads to the same commit.
  EXPECT_EQ(Show(*dialog, [&](forms::TForm& form) {
              EditEverything(*dialog);
              form.UserEnter();
            }),
            TModalResult::OK);
  // The order has to match the expected array below. Index 4, LRewriteLog, is false through
  // SaveAll rather than a click, and index 15, LVersionNumber, is the untouched default.
  const bool flags[] = {ActivateLog,    ActivateHandle, SendEmail,    LSaveAll,     LRewriteLog,
                        LNotDuplicate,  LWriteAddress,  LWriteAddNoLine, LCompName, LTheDate,
                        LTheTime,       LActiveForm,    LActiveControl, LExceptionType, LExceptionMessage,
                        LVersionNumber};
  const bool expected[] = {false, false, true, true,  false, false, true,  true,
                           false, false, false, false, false, false, false, true};
  for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
  EXPECT_EQ(EMailAddress, "me@example.org");
  EXPECT_EQ(EMailObject, "crash");
  // The memo's single text with a line break must be split into one list entry per line.
  EXPECT_EQ(Entries(*EMailMessage), (std::vector<std::string>{"line one", "line two"}));
  EXPECT_EQ(Entries(*RealTypeString), std::vector<std::string>{"EFoo"});
  EXPECT_EQ(Entries(*RealMessageString), std::vector<std::string>{"bar"});
  EXPECT_EQ(Entries(*RealDLLString), std::vector<std::string>{"Lib.dpr"});
}

// Esc, closing the window and the Cancel button must all report Cancel and discard the edits. The
// committed set should never change, so the three rounds need no reset between them.
TEST_F(OptionsFormTest, CancelEscAndClosingCommitNothingAndTheNextShowingShowsTheCommittedSet) {
  const std::function<void(forms::TForm&)> leave[] = {
      [](forms::TForm& form) { form.UserEscape(); },
      [](forms::TForm& form) { form.UserClose(); },
      [](forms::TForm& form) { static_cast<TOptionsForm&>(form).Cancel->UserClick(); },
  };
  // One host serves all three rounds, so a project marked as modified in an earlier round would
  // still show in the count later.
  FakeProjectHost& host = UseHost();
  for (const auto& how : leave) {
    auto dialog = NewDialog();
    // With Default checked, a cancel path that wrongly ran the OK steps would also leave a
    // recorded save, not just changed options.
    dialog->Default->SetChecked(true);
    EXPECT_EQ(Show(*dialog, [&](forms::TForm& form) {
                EditEverything(*dialog);
                how(form);
              }),
              TModalResult::Cancel);
    EXPECT_TRUE(ActivateLog);
    EXPECT_FALSE(LSaveAll);
    EXPECT_EQ(EMailAddress, "");
    EXPECT_EQ(RealTypeString->Count(), 0);
    EXPECT_EQ(EMailMessage->Count(), 0);
    EXPECT_EQ(host.markedModified, 0);
    EXPECT_TRUE(Saves().files.empty());
    // The same dialog is shown again, not a new one. Its controls and the working lists still hold
    // the abandoned edits, so the showing itself must reload them from the committed set.
    Show(*dialog, [&](forms::TForm&) {
      EXPECT_TRUE(dialog->Activate->Checked());
      EXPECT_EQ(dialog->Address->Text(), "");
      EXPECT_EQ(dialog->Msg->Text(), "");
      EXPECT_EQ(TypeString->Count(), 0);
      EXPECT_EQ(DLLString->Count(), 0);
    });
  }
}

// The commit happens in each case, even without a host. Marking and saving have different
// conditions: marking needs the module's editor, while the default save needs a module and the
// Default box. The row without an editor therefore expects 0 marks but one save.
TEST_F(OptionsFormTest, OkMarksTheProjectAndSavesTheDefaultOnlyWithAProjectAndItsModule) {
  struct Case {
    const char* name;
    bool host, project, module, editor, defaultChecked;
    int marked;
    bool saved;
  } cases[] = {
      {"no host", false, false, false, false, true, 0, false},
      {"no project open", true, false, false, false, true, 0, false},
      {"no module handed out", true, true, false, false, true, 0, false},
      {"module without editor still saves", true, true, true, false, true, 0, true},
      {"default unchecked", true, true, true, true, false, 1, false},
      {"default checked", true, true, true, true, true, 1, true},
  };
  for (const Case& c : cases) {
    // The save record outlasts a case, so it is emptied to keep one case's file out of the next
    // comparison.
    Saves() = SaveRecord{};
    FakeProjectHost& host = UseHost();
    if (!c.project) host.projectName.clear();
    host.hasModule = c.module;
    host.hasEditor = c.editor;
    // The host is taken away only after UseHost has run, leaving the fake available for its
    // counters to be read below.
    if (!c.host) toolintf::ToolServices = nullptr;
    auto dialog = NewDialog();
    dialog->Default->SetChecked(c.defaultChecked);
    Show(*dialog, [&](forms::TForm&) {
      dialog->Activate->UserClick();
      dialog->OK->UserClick();
    });
    EXPECT_FALSE(ActivateLog) << c.name;
    EXPECT_EQ(host.markedModified, c.marked) << c.name;
    // Objects the host hands out belong to the dialog, which must free each one on the early exits
    // too, such as a module without an editor.
    EXPECT_EQ(host.freed, host.handedOut) << c.name;
    EXPECT_EQ(Saves().files, c.saved ? std::vector<std::string>{DefaultFile()}
                                     : std::vector<std::string>{})
        << c.name;
    // The script toggles Activate, so the option must be on again before the next case. Otherwise
    // that click would turn it on and the check for false would fail.
    ActivateLog = true;
  }
}

// The order inside OK is what counts here: the commit and the mark come before the save, so a
// failing save undoes neither. The error is shown to the user and the dialog still closes with OK.
TEST_F(OptionsFormTest, AFailedDefaultSaveIsShownAndKeepsTheCommitAndReleasesTheHostObjects) {
  FakeProjectHost& host = UseHost();
  Saves().saveFails = true;
  auto dialog = NewDialog();
  dialog->Default->SetChecked(true);
  EXPECT_EQ(Show(*dialog, [&](forms::TForm&) {
              dialog->SaveAll->UserClick();
              dialog->OK->UserClick();
            }),
            TModalResult::OK);
  EXPECT_TRUE(LSaveAll);
  EXPECT_EQ(host.markedModified, 1);
  EXPECT_EQ(host.freed, host.handedOut);
  // This is an ASSERT because the next line indexes the first element, which must exist.
  ASSERT_EQ(backend.exceptions().size(), 1u);
  EXPECT_EQ(backend.exceptions()[0], DefaultFile() + ": No space left on device");
  // Called directly, OKClick lets the error reach its caller.
  EXPECT_THROW(dialog->OKClick(dialog->OK), platform::WriteError);
  // The direct call took host objects again and left by an exception, so the release has to work
  // during unwinding as well.
  EXPECT_EQ(host.freed, host.handedOut);
}

// The default save makes the default file hold the dialog's set, applied onto the file as it is
// at OK: what another program saved into it while the dialog was open stays wherever the
// dialog's set agreed with the file as the dialog found it; the project's set stays committed.
TEST_F(OptionsFormTest, TheDefaultSaveKeepsWhatAnotherProgramSavedIntoTheDefaultFileMeanwhile) {
  platform::test::TempFolder root;
  // Errors Number=3 differs from the project's 0 when the dialog opens, so the save must write 0.
  // Send Email and the DLL list agree at that moment, so the other program's later values must
  // survive. The foreign [Compiler] section must come through unchanged.
  const std::string defaults = HostWithDefaultFile(root, "[Compiler]\r\nD=1\r\n[Errantscribe]\r\nErrors Number=3\r\n");
  UseHost();
  auto dialog = std::make_unique<TOptionsForm>();
  EXPECT_EQ(Show(*dialog, [&](forms::TForm&) {
              // The outside edit has to fall between the showing, when the dialog takes note of
              // the file, and the click on OK, when the file is read again.
              EditOptionFile(defaults, [] {
                SendEmail = true;
                RealDLLString->Add("Reports.dpr");
              });
              dialog->SaveAll->UserClick();
              dialog->Default->UserClick();
              dialog->OK->UserClick();
            }),
            TModalResult::OK);
  // A failed save is reported through the backend and does not change the modal result, so OK
  // alone would not prove that the file was written.
  EXPECT_EQ(backend.exceptions(), std::vector<std::string>{});
  const std::string text = platform::test::ReadBytes(defaults);
  // The line breaks on both sides make each search match whole lines, so a longer key or value
  // cannot pass by accident. DLL Count and DLL0 must also be adjacent.
  for (const char* line : {"[Compiler]\r\nD=1\r\n", "\r\nSend Email=1\r\n", "\r\nDLL Count=1\r\nDLL0=Reports.dpr\r\n",
                           "\r\nSave All=1\r\n", "\r\nErrors Number=0\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_TRUE(LSaveAll);
  EXPECT_FALSE(SendEmail) << "the default file's set became the committed one";
  EXPECT_EQ(RealDLLString->Count(), 0);
}

// A field the person changed to the value the default file held when the dialog was shown is
// still the person's change: another program's change of that field meanwhile does not undo it.
// Here the project's set has Save All off, the default file has it on; the person checks it,
// another program turns it off in the file, the person saves as default: the file has it on.
TEST_F(OptionsFormTest, TheDefaultSaveKeepsAChangeOfThePersonsThatAnotherProgramUndidMeanwhile) {
  platform::test::TempFolder root;
  const std::string defaults = HostWithDefaultFile(root, "[Errantscribe]\r\nSave All=1\r\n");
  UseHost();
  auto dialog = std::make_unique<TOptionsForm>();
  EXPECT_EQ(Show(*dialog, [&](forms::TForm&) {
              // The dialog shows the project's committed set, not the default file's, so the box
              // starts unchecked although the file says 1.
              EXPECT_FALSE(dialog->SaveAll->Checked());
              // The box now equals what the file held at the showing. A comparison of just those
              // two would find no difference and keep the other program's 0, so the change has to
              // be recognised against what the dialog first showed.
              dialog->SaveAll->UserClick();
              EditOptionFile(defaults, [] { LSaveAll = false; });
              dialog->Default->UserClick();
              dialog->OK->UserClick();
            }),
            TModalResult::OK);
  EXPECT_EQ(backend.exceptions(), std::vector<std::string>{});
  EXPECT_TRUE(LSaveAll);
  const std::string text = platform::test::ReadBytes(defaults);
  EXPECT_NE(text.find("\r\nSave All=1\r\n"), std::string::npos) << "the person's change, in\n" << text;
}

}  // namespace
}  // namespace options::test
