/*
 * Checks the controls and their form by acting as both program and user on a small form under a
 * headless backend. Tests of single controls call the setters and User* operations directly and
 * compare state and event counts. Tests of the modal loop first queue a function that plays the
 * user, then call ShowModal, which runs it while the form is showing; what must be seen before the
 * form closes is read inside that function. A second backend, with peers that record notices,
 * checks which push button is drawn as the default one.
 */
#include "forms/controls.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "forms/headless.h"

namespace forms {
namespace {

// A form with an OK and a Cancel button, a check box, an edit, a memo and a flat button, shown
// through the headless backend.
struct SmallForm {
  // The form has to be the first member: members are initialised in declaration order, and each
  // Make below adds its control to it. The pointers only borrow, since the form owns the controls
  // and frees them with itself.
  TForm form{"Small", {0, 0, 200, 160}};
  TCheckBox* box = TControl::Make<TCheckBox>(form, "Box", TBounds{8, 8, 100, 17});
  TEdit* edit = TControl::Make<TEdit>(form, "Edit", TBounds{8, 30, 100, 21});
  TMemo* notes = TControl::Make<TMemo>(form, "Notes", TBounds{8, 60, 100, 40});
  TSpeedButton* flat = TControl::Make<TSpeedButton>(form, "Flat", TBounds{120, 60, 60, 22});
  TButton* ok = TControl::Make<TButton>(form, "OK", TBounds{8, 120, 75, 25}, TBitBtnKind::OK);
  TButton* cancel = TControl::Make<TButton>(form, "Cancel", TBounds{90, 120, 75, 25}, TBitBtnKind::Cancel);
};

// Where a test puts the keyboard focus in a SmallForm.
using FocusOn = TControl* (*)(SmallForm&);
// Lambdas without captures convert to plain function pointers, so a constant table can say which
// control gets the focus before any SmallForm exists. Each is called later with the form of its
// own case. kNoControl returns nullptr, which UserFocus takes as the focus being on none of the
// form's controls.
constexpr FocusOn kNoControl = [](SmallForm&) -> TControl* { return nullptr; };
constexpr FocusOn kBox = [](SmallForm& f) -> TControl* { return f.box; };
constexpr FocusOn kEdit = [](SmallForm& f) -> TControl* { return f.edit; };
constexpr FocusOn kNotes = [](SmallForm& f) -> TControl* { return f.notes; };
constexpr FocusOn kFlat = [](SmallForm& f) -> TControl* { return f.flat; };
constexpr FocusOn kOk = [](SmallForm& f) -> TControl* { return f.ok; };
constexpr FocusOn kCancel = [](SmallForm& f) -> TControl* { return f.cancel; };

// The order of the members matters: each Scoped object is made after the object it is given and
// destroyed before it, so what is installed outlives its installation. A backend and a message box
// recorder are made anew for every test, so nothing recorded carries over.
class ControlsTest : public ::testing::Test {
 protected:
  HeadlessBackend backend;
  ScopedBackend installed{backend};
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes boxesInstalled{boxes};
};

// Clicks are counted over changes in both directions. The program sets the box to true (1), the
// user's click flips it back to false (2), and the program sets it to true again while it is
// disabled (3). Setting the initial false and clicking the disabled box add nothing.
TEST_F(ControlsTest, CheckBoxClickRunsOnUserClickAndOnEveryProgramChangeOnly) {
  SmallForm f;
  int clicks = 0;
  f.box->OnClick = [&](TControl* sender) {
    EXPECT_EQ(sender, f.box);
    ++clicks;
  };
  f.box->SetChecked(false);  // the state it has
  EXPECT_EQ(clicks, 0);
  f.box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  f.box->UserClick();
  EXPECT_FALSE(f.box->Checked());
  EXPECT_EQ(clicks, 2);
  f.box->SetEnabled(false);
  f.box->UserClick();  // a disabled box cannot be clicked
  EXPECT_FALSE(f.box->Checked());
  EXPECT_EQ(clicks, 2);
  f.box->SetChecked(true);  // but the program may still change it
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, EditRaisesOnChangeOnEveryChangeAndItsKeyFilterMayCancel) {
  SmallForm f;
  std::vector<std::string> seen;
  // The handler records the text it reads from the edit, so the list also shows that the new text
  // is stored before OnChange runs. Of the five calls below, the repeated "a" and the repeated
  // "ab" change nothing, which leaves three entries.
  f.edit->OnChange = [&](TControl*) { seen.push_back(f.edit->Text()); };
  f.edit->OnKeyPress = [](TControl*, char& key) {
    if (key == 'x') key = '\0';
  };
  f.edit->SetText("a");
  f.edit->SetText("a");
  f.edit->UserEdited("ab");
  f.edit->UserEdited("ab");
  f.edit->SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", ""}));
  // UserKeyPress only returns the filter's answer and leaves the text alone; the backend does the
  // inserting and reports it by UserEdited.
  EXPECT_EQ(f.edit->UserKeyPress('x'), '\0');
  EXPECT_EQ(f.edit->UserKeyPress('y'), 'y');
}

TEST_F(ControlsTest, MemoKeepsItsTextWithCrLfAndSplitsItIntoLines) {
  SmallForm f;
  TMemo* memo = TControl::Make<TMemo>(f.form, "Memo", TBounds{});
  struct Case {
    const char* name;
    std::string in;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", "", {}},
      {"one line", "abc", "abc", {"abc"}},
      {"lf", "a\nb", "a\r\nb", {"a", "b"}},
      {"lone cr", "a\rb", "a\r\nb", {"a", "b"}},
      {"crlf", "a\r\nb", "a\r\nb", {"a", "b"}},
      {"trailing break has no empty last line", "a\r\n", "a\r\n", {"a"}},
      {"empty line inside", "a\r\n\r\nb", "a\r\n\r\nb", {"a", "", "b"}},
  };
  // One memo takes all the rows in turn. The rows with LF, a lone CR and CR LF come to the same
  // stored text, so after the first of them SetText finds nothing to change, and the checks still
  // have to hold.
  for (const Case& c : cases) {
    memo->SetText(c.in);
    EXPECT_EQ(memo->Text(), c.text) << c.name;
    EXPECT_EQ(memo->Lines(), c.lines) << c.name;
  }
  // The lines are joined with breaks between them only, so no break follows "y".
  memo->SetLines({"x", "y"});
  EXPECT_EQ(memo->Text(), "x\r\ny");
}

TEST_F(ControlsTest, UpDownReadsItsPositionFromTheEditWithinItsRange) {
  SmallForm f;
  // The up-down is tied to the form's edit, so writing a text there is all it takes to move the
  // position.
  TUpDown* upDown = TControl::Make<TUpDown>(f.form, "UpDown", TBounds{}, *f.edit, 0, 32000);
  struct Case {
    std::string text;
    int position;
  } cases[] = {
      {"0", 0}, {"17", 17}, {"32000", 32000}, {"32001", 32000}, {"99999999999999999999", 32000},
      {"00000000000000000123", 123}, {"", 0}, {"1a", 0},
  };
  // "99999999999999999999" has more than nine significant digits and gives Max without being
  // parsed, while the long text with leading zeros has only three and reads as 123. "1a" gives
  // Min, 0, rather than the 1 it starts with.
  for (const Case& c : cases) {
    f.edit->SetText(c.text);
    EXPECT_EQ(upDown->Position(), c.position) << '"' << c.text << '"';
  }
  // Both ends are clamped before the text is written: -5 becomes "0" and 40000 becomes "32000". A
  // step past an end works out the same text again, so the edit stays as it is.
  upDown->SetPosition(-5);
  EXPECT_EQ(f.edit->Text(), "0");
  upDown->UserStep(-1);  // no wrap-around at either end
  EXPECT_EQ(f.edit->Text(), "0");
  upDown->SetPosition(40000);
  EXPECT_EQ(f.edit->Text(), "32000");
  upDown->UserStep(+1);
  EXPECT_EQ(f.edit->Text(), "32000");
  upDown->UserStep(-1);
  EXPECT_EQ(f.edit->Text(), "31999");
}

TEST_F(ControlsTest, GridKeepsItsSelectionOnADataRow) {
  SmallForm f;
  // Of the 12 rows, row 0 is the fixed header, so 1 to 11 can be selected.
  TDrawGrid* grid = TControl::Make<TDrawGrid>(f.form, "Grid", TBounds{}, std::vector<int>{50}, 12, 16);
  EXPECT_EQ(grid->Row(), 1);
  grid->SetRow(0);  // the header cannot be selected
  grid->SetRow(12);  // nor a row past the end
  EXPECT_EQ(grid->Row(), 1);
  grid->SetRow(11);
  // With 5 rows the last index is 4, so the selection moves up from 11 to 4 instead of pointing
  // past the end.
  grid->SetRowCount(5);
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(ControlsTest, APageControlSelectsOnlyAPageItHas) {
  SmallForm f;
  TPageControl* pages = TControl::Make<TPageControl>(f.form, "Pages", TBounds{});
  TControl::Make<TTabSheet>(*pages, "First", TBounds{});
  TControl::Make<TTabSheet>(*pages, "Second", TBounds{});
  // In order: each row starts on the page the row before left.
  struct Case {
    const char* name;
    // A pointer to the member function lets the same table drive the user's and the program's way
    // of choosing a page, both of which have to refuse -1 and 2 when there are two pages.
    void (TPageControl::*select)(int);
    int index;
    int active;
  } cases[] = {
      {"the user picks the second page", &TPageControl::UserSelectPage, 1, 1},
      {"the user's -1 (no tab selected) keeps the page", &TPageControl::UserSelectPage, -1, 1},
      {"the user's index past the pages keeps the page", &TPageControl::UserSelectPage, 2, 1},
      {"the program picks the first page", &TPageControl::SetActivePageIndex, 0, 0},
      {"the program's -1 keeps the page", &TPageControl::SetActivePageIndex, -1, 0},
      {"the program's index past the pages keeps the page", &TPageControl::SetActivePageIndex, 2, 0},
  };
  for (const Case& c : cases) {
    (pages->*c.select)(c.index);
    EXPECT_EQ(pages->ActivePageIndex(), c.active) << c.name;
  }
}

// With the default button disabled, Enter leaves the form open, so the Cancel expected in that row
// comes from how the modal run ends after the queued user is done, not from a click. The last row
// checks that UserClose does not overwrite a result that a click has already set.
TEST_F(ControlsTest, ShowModalRunsOnShowThenTheUserAndEndsWithTheButtonsResult) {
  struct Case {
    const char* name;
    bool okEnabled;
    std::function<void(TForm&)> user;
    TModalResult result;
  } cases[] = {
      {"enter clicks the default button", true, [](TForm& form) { form.UserEnter(); }, TModalResult::OK},
      {"enter with the default button disabled does nothing", false,
       [](TForm& form) { form.UserEnter(); }, TModalResult::Cancel},
      {"esc clicks the cancel button", true, [](TForm& form) { form.UserEscape(); }, TModalResult::Cancel},
      {"closing the window cancels", true, [](TForm& form) { form.UserClose(); }, TModalResult::Cancel},
      {"closing the window after OK keeps OK", true,
       [](TForm& form) {
         form.UserEnter();
         form.UserClose();
       },
       TModalResult::OK},
  };
  for (const Case& c : cases) {
    SmallForm f;
    std::vector<std::string> events;
    f.form.OnShow = [&](TControl*) { events.push_back("show"); };
    f.ok->OnClick = [&](TControl*) { events.push_back("ok"); };
    f.cancel->OnClick = [&](TControl*) { events.push_back("cancel"); };
    f.ok->SetEnabled(c.okEnabled);
    // The queued function captures the row and the event list by reference, which holds because
    // ShowModal runs it within the same pass of the loop.
    backend.QueueModal([&](TForm& form) {
      events.push_back("user");
      c.user(form);
    });
    EXPECT_EQ(f.form.ShowModal(), c.result) << c.name;
    // Only the first event is compared, as the entries after "show" and "user" differ with the
    // button that each row clicks.
    EXPECT_EQ(events.front(), "show") << c.name;
    EXPECT_FALSE(f.form.Showing()) << c.name;
  }
}

TEST_F(ControlsTest, EnterPressesTheFocusedButtonOrElseTheDefaultOne) {
  const struct {
    const char* name;
    FocusOn focus;
    bool okEnabled;
    std::string clicked;
    TModalResult resultAfterEnter;
  } cases[] = {
      {"no control focused: the default button", kNoControl, true, "OK", TModalResult::OK},
      {"the edit focused: the default button", kEdit, true,
       "OK", TModalResult::OK},
      {"the check box focused: the default button", kBox,
       true, "OK", TModalResult::OK},
      {"the edit focused, the default button disabled: nothing",
       kEdit, false, "", TModalResult::None},
      {"the cancel button focused: cancel", kCancel, true,
       "Cancel", TModalResult::Cancel},
      {"the default button focused: itself", kOk, true, "OK",
       TModalResult::OK},
      {"a flat button focused: it, and the form stays open",
       kFlat, true, "Flat", TModalResult::None},
      {"the memo focused: no button (Enter is a new line there)",
       kNotes, true, "", TModalResult::None},
  };
  for (const auto& c : cases) {
    SmallForm f;
    std::string clicked;
    // Each handler appends its name instead of assigning it, so a second click, or a click on a
    // second button, would show in the string.
    f.ok->OnClick = [&](TControl*) { clicked += "OK"; };
    f.cancel->OnClick = [&](TControl*) { clicked += "Cancel"; };
    f.flat->OnClick = [&](TControl*) { clicked += "Flat"; };
    f.ok->SetEnabled(c.okEnabled);
    TModalResult afterEnter = TModalResult::None;
    backend.QueueModal([&](TForm& form) {
      form.UserFocus(c.focus(f));
      form.UserEnter();
      // The result is read here, straight after Enter and before the modal run ends. What
      // ShowModal returns could not tell the rows where the form stays open from those where
      // Cancel was clicked.
      afterEnter = form.ModalResult();
    });
    f.form.ShowModal();
    EXPECT_EQ(clicked, c.clicked) << c.name;
    EXPECT_EQ(afterEnter, c.resultAfterEnter) << c.name;
  }
}

// A backend whose peers record, for each push button told of a change, whether it is then
// drawn as the default button.
class DefaultLookBackend : public HeadlessBackend {
 public:
  std::unique_ptr<Peer> CreatePeer(TControl& control, Peer*) override {
    // Each peer holds a reference to this backend's list, so the backend has to outlive the form
    // whose controls own the peers; the test below declares it first for that reason.
    return std::make_unique<LookPeer>(control, told);
  }
  std::vector<std::string> told;

 private:
  class LookPeer : public Peer {
   public:
    LookPeer(TControl& control, std::vector<std::string>& told) : control_(control), told_(told) {}
    void StateChanged() override {
      // The kind is tested before the cast, which is valid for push buttons only; a flat button
      // has a kind of its own and is not recorded. The look is read at the moment of the notice,
      // so the expected entries also require the form to have moved its focus before it tells the
      // buttons.
      if (control_.Kind() == ControlKind::Button)
        told_.push_back(control_.Name() + (static_cast<TButton&>(control_).ShownAsDefault() ? " default" : " plain"));
    }

   private:
    TControl& control_;
    std::vector<std::string>& told_;
  };
};

// A plain TEST, because it installs its own backend in place of the fixture's headless one. The
// expected notices come in order: the button that loses the look is told first, then the one that
// gains it. Moves that leave the look where it was, such as to the edit at the start, tell no
// button.
TEST(DefaultButtonLook, TheFocusedPushButtonIsDrawnAsTheDefaultAndTheDefaultOneAgainOnceTheFocusLeavesButtons) {
  DefaultLookBackend backend;
  ScopedBackend installed{backend};
  SmallForm f;
  // In order: each row starts where the row before left the focus.
  const struct {
    const char* name;
    FocusOn focus;
    const char* shown;  // the button drawn as the default, "" for none
    std::vector<std::string> told;
  } steps[] = {
      {"the edit: the default button", kEdit, "OK", {}},
      {"the cancel button: it, no longer the default one",
       kCancel, "Cancel", {"OK plain", "Cancel default"}},
      {"the default button: itself", kOk, "OK",
       {"Cancel plain", "OK default"}},
      {"a flat button: no push button (Enter presses the flat one)",
       kFlat, "", {"OK plain"}},
      {"the memo: the default button again", kNotes, "OK",
       {"OK default"}},
      {"none of the form's controls: the default button", kNoControl, "OK", {}},
  };
  backend.QueueModal([&](TForm& form) {
    for (const auto& step : steps) {
      // Clearing first drops the notices of showing the form and of earlier steps, so each
      // comparison covers a single move of the focus.
      backend.told.clear();
      form.UserFocus(step.focus(f));
      TButton* shown = form.ShownDefaultButton();
      EXPECT_EQ(shown ? shown->Name() : "", step.shown) << step.name;
      EXPECT_EQ(f.ok->ShownAsDefault(), shown == f.ok) << step.name;
      EXPECT_EQ(f.cancel->ShownAsDefault(), shown == f.cancel) << step.name;
      EXPECT_EQ(backend.told, step.told) << step.name;
    }
  });
  f.form.ShowModal();
}

// The click sets the result to OK before the handler throws, so ShowModal still returns OK.
// HandleUserAction keeps the error from leaving ShowModal and passes it to the backend, where it
// is recorded once and shown in one box with the error icon.
TEST_F(ControlsTest, AnErrorInAUserStartedHandlerIsShownAndTheButtonStillClosesTheForm) {
  SmallForm f;
  f.ok->OnClick = [](TControl*) { throw std::runtime_error("disk full"); };
  backend.QueueModal([&](TForm&) { f.ok->UserClick(); });
  EXPECT_EQ(f.form.ShowModal(), TModalResult::OK);
  EXPECT_EQ(backend.exceptions(), std::vector<std::string>{"disk full"});
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MessageIcon::Error);
}

}  // namespace
}  // namespace forms
