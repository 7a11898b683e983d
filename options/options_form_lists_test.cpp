// The options dialog's two lists: adding, editing and removing ignore pairs through the entry
// dialog, choosing DLL projects, and drawing the grids.
#include "forms/headless.h"
#include "options/message_form.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/testing/dialog_fixture.h"

namespace options::test {
namespace {

using forms::TForm;
using forms::TModalResult;

using OptionsListsTest = DialogTest;

// The entry dialog as the user fills it and leaves it with OK.
forms::HeadlessBackend::ModalScript EnterPair(std::string type, std::string message) {
  // The texts are captured by value because the script runs later, when the click opens the entry
  // dialog and EnterPair has already returned.
  return [type, message](TForm& form) {
    auto& entry = static_cast<options::TMessageForm&>(form);
    // EntryDialog sets the global pointer before ShowModal, so it must already refer to this very
    // form.
    EXPECT_EQ(options::MessageForm, &entry);
    entry.ExceptionType->UserEdited(type);
    entry.ExceptionMessage->UserEdited(message);
    entry.OK->UserClick();
  };
}

// Eleven pairs and the header exactly fill the initial 12 rows. The twelfth makes GrowToHold
// compare 12 with 12 - 1 = 11 and add one row; the new pair has index 11 and therefore grid row
// 12.
TEST_F(OptionsListsTest, AddingATwelfthPairGrowsTheGridTo13RowsAndSelectsIt) {
  CommitPairs(11);
  auto dialog = NewDialog();
  Show(*dialog, [&](TForm&) {
    EXPECT_EQ(dialog->Exceptions->RowCount(), 12);
    // Queued before the click, since the click does not return until the entry dialog has been
    // closed.
    backend.QueueModal(EnterPair("EZeroDivide", "a\r\nb"));
    dialog->Add->UserClick();
    EXPECT_EQ(dialog->Exceptions->RowCount(), 13);
    EXPECT_EQ(dialog->Exceptions->Row(), 12);
    EXPECT_EQ(TypeString->Get(11), "EZeroDivide");
    EXPECT_EQ(MessageString->Get(11), "a\r\nb");
    EXPECT_EQ(options::MessageForm, nullptr);  // destroyed again
    backend.QueueModal([](TForm& form) { form.UserEscape(); });
    dialog->Add->UserClick();  // cancelled: nothing added
    EXPECT_EQ(TypeString->Count(), 12);
  });
  // The additions went to the working copy only; without OKClick the committed list keeps its 11
  // entries.
  EXPECT_EQ(RealTypeString->Count(), 11);  // the dialog was not committed
}

// FormShow needs one row per pair plus the header, 20 + 1 = 21. The second showing of the same
// dialog needs just one row, which checks that a smaller list leaves the row count alone.
TEST_F(OptionsListsTest, AnOptionSetWith20PairsShowsThemAllIn21Rows) {
  CommitPairs(20);
  auto dialog = NewDialog();
  Show(*dialog, [](TForm&) {});
  EXPECT_EQ(dialog->Exceptions->RowCount(), 21);
  EXPECT_EQ(Entries(*TypeString).back(), "T20");
  RealTypeString->Clear();
  RealMessageString->Clear();
  Show(*dialog, [](TForm&) {});
  EXPECT_EQ(dialog->Exceptions->RowCount(), 21);  // never lowered
}

TEST_F(OptionsListsTest, DoubleClickEditsTheSelectedPairAndIgnoresAnEmptyRow) {
  CommitPairs(2);
  auto dialog = NewDialog();
  Show(*dialog, [&](TForm&) {
    // Row 2 is entry index 1, because row 0 is the header.
    dialog->Exceptions->UserSelectRow(2);
    backend.QueueModal([](TForm& form) {
      auto& entry = static_cast<options::TMessageForm&>(form);
      EXPECT_EQ(entry.ExceptionType->Text(), "T2");
      // The fields were filled from the lists, so OK must be usable before anything is typed.
      EXPECT_TRUE(entry.OK->Enabled());
      entry.ExceptionType->UserEdited("ENew");
      entry.ExceptionMessage->UserEdited("x\ny");
      form.UserEnter();
    });
    dialog->Exceptions->UserDblClick();
    EXPECT_EQ(Entries(*TypeString), (std::vector<std::string>{"T1", "ENew"}));
    // The lone line feed typed into the message comes back from the entry dialog as a CR and LF
    // pair.
    EXPECT_EQ(Entries(*MessageString), (std::vector<std::string>{"M1", "x\r\ny"}));
    const std::size_t shown = backend.modalForms().size();
    // Row 3 gives index 2, which is not below the count of 2, so the handler returns before it
    // creates an entry dialog.
    dialog->Exceptions->UserSelectRow(3);
    dialog->Exceptions->UserDblClick();
    EXPECT_EQ(backend.modalForms().size(), shown);  // no entry dialog for an empty row
  });
}

TEST_F(OptionsListsTest, RemovalAsksFirstAndMovesTheEntriesBelowUp) {
  CommitPairs(5);
  RealDLLString->Add("A.dpr");
  RealDLLString->Add("B.dpr");
  auto dialog = NewDialog();
  Show(*dialog, [&](TForm&) {
    dialog->Exceptions->UserSelectRow(3);
    {
      // Answers No inside this block only. The click after the block is answered Yes and does
      // remove the pair.
      platform::RecordingMessageBoxes no(platform::MessageAnswer::No);
      platform::ScopedMessageBoxes installed(no);
      dialog->Sub->UserClick();
      ASSERT_EQ(no.shown().size(), 1u);
      EXPECT_EQ(no.shown()[0].text, "Are you sure ?");
      EXPECT_EQ(no.shown()[0].caption, "Warning.");
      EXPECT_EQ(no.shown()[0].icon, platform::MessageIcon::Question);
      EXPECT_EQ(no.shown()[0].buttons, platform::MessageButtons::YesNo);
      EXPECT_EQ(backend.messageDefaults().back(), forms::DefaultButton::Second);
      EXPECT_EQ(TypeString->Count(), 5);
    }
    dialog->Sub->UserClick();
    // Row 3 is index 2, so T3 and M3 go together; both lists must lose the same index or the later
    // pairs would no longer match.
    EXPECT_EQ(Entries(*TypeString), (std::vector<std::string>{"T1", "T2", "T4", "T5"}));
    EXPECT_EQ(Entries(*MessageString), (std::vector<std::string>{"M1", "M2", "M4", "M5"}));
    EXPECT_EQ(dialog->Exceptions->RowCount(), 12);

    dialog->DLLs->UserSelectRow(1);
    dialog->Sub2->UserClick();
    EXPECT_EQ(Entries(*DLLString), std::vector<std::string>{"B.dpr"});
  });
}

// SelectedEntry gives -1 in both cases: row 1 is index 0 of an empty list, and row 3 is index 2 of
// two pairs. The DLL list is empty throughout.
TEST_F(OptionsListsTest, RemovalWithNothingSelectedAsksNothing) {
  struct Case {
    const char* name;
    int pairs;
    int row;
  } cases[] = {{"empty lists", 0, 1}, {"row below the last entry", 2, 3}};
  for (const Case& c : cases) {
    // The lists are shared by all dialogs, so the pairs of the previous case have to go first.
    RealTypeString->Clear();
    RealMessageString->Clear();
    CommitPairs(c.pairs);
    auto dialog = NewDialog();
    Show(*dialog, [&](TForm&) {
      dialog->Exceptions->UserSelectRow(c.row);
      dialog->DLLs->UserSelectRow(c.row);
      dialog->Sub->UserClick();
      dialog->Sub2->UserClick();
    });
    EXPECT_TRUE(yesBoxes.shown().empty()) << c.name;
    EXPECT_EQ(TypeString->Count(), c.pairs) << c.name;
  }
}

// The project's folder is compared with case, while the check against the project and the search
// for duplicates ignore it. So DEMO.DPR in c:\work keeps its full path as a name yet is still
// recognised as the project, and OLD.dpr is cut to its bare name and then found as Old.dpr.
TEST_F(OptionsListsTest, AChosenDllIsStoredByNameInTheProjectsFolderAndOtherwiseByPath) {
  struct Case {
    const char* name;
    bool host;
    std::string chosen;
    std::vector<std::string> stored;
  } cases[] = {
      {"project's folder: bare name", true, "C:\\Work\\Lib.dpr", {"Old.dpr", "Lib.dpr"}},
      {"another folder: full path", true, "D:\\Libs\\Lib.dpr", {"Old.dpr", "D:\\Libs\\Lib.dpr"}},
      {"folder differing in case only: full path", true, "C:\\WORK\\Lib.dpr", {"Old.dpr", "C:\\WORK\\Lib.dpr"}},
      {"the project itself in another case: ignored", true, "c:\\work\\DEMO.DPR", {"Old.dpr"}},
      {"already listed in another case: ignored", true, "C:\\Work\\OLD.dpr", {"Old.dpr"}},
      {"no host: full path", false, "C:\\Work\\Lib.dpr", {"Old.dpr", "C:\\Work\\Lib.dpr"}},
  };
  for (const Case& c : cases) {
    RealDLLString->Clear();
    RealDLLString->Add("Old.dpr");
    UseHost();
    // Without a host DLLItem has no project folder to compare with, so the chosen path is stored
    // whole.
    if (!c.host) toolintf::ToolServices = nullptr;
    auto dialog = NewDialog();
    Show(*dialog, [&](TForm&) {
      backend.QueueOpenDialog(c.chosen);
      dialog->Add2->UserClick();
    });
    EXPECT_EQ(Entries(*DLLString), c.stored) << c.name;
    EXPECT_EQ(backend.openDialogs().back().title, "Open DLL");
  }
}

// DLLItem checks for duplicates and for the project only when adding (Index -1). A replacement
// goes straight into the selected entry, here row 2 and index 1.
TEST_F(OptionsListsTest, ReplacingADllByDoubleClickAcceptsTheProjectAndDuplicates) {
  UseHost();
  RealDLLString->Add("A.dpr");
  RealDLLString->Add("B.dpr");
  auto dialog = NewDialog();
  Show(*dialog, [&](TForm&) {
    dialog->DLLs->UserSelectRow(2);
    backend.QueueOpenDialog("C:\\Work\\A.dpr");
    dialog->DLLs->UserDblClick();
    EXPECT_EQ(Entries(*DLLString), (std::vector<std::string>{"A.dpr", "A.dpr"}));
    backend.QueueOpenDialog("C:\\Work\\Demo.dpr");
    dialog->DLLs->UserDblClick();
    EXPECT_EQ(Entries(*DLLString), (std::vector<std::string>{"A.dpr", "Demo.dpr"}));
    backend.QueueOpenDialog(std::nullopt);  // cancelled: nothing changes
    dialog->DLLs->UserDblClick();
    EXPECT_EQ(Entries(*DLLString), (std::vector<std::string>{"A.dpr", "Demo.dpr"}));
  });
}

// Twelve entries exceed the 11 data rows, so the grid grows to 13. Unlike AddClick, DLLItem does
// not move the selection to the new entry.
TEST_F(OptionsListsTest, ATwelfthDllGrowsTheGridAndKeepsTheSelection) {
  for (int i = 1; i <= 11; ++i) RealDLLString->Add("D" + std::to_string(i) + ".dpr");
  auto dialog = NewDialog();
  Show(*dialog, [&](TForm&) {
    dialog->DLLs->UserSelectRow(4);
    backend.QueueOpenDialog("/elsewhere/New.dpr");
    dialog->Add2->UserClick();
    EXPECT_EQ(dialog->DLLs->RowCount(), 13);
    EXPECT_EQ(dialog->DLLs->Row(), 4);
    EXPECT_EQ(DLLString->Get(11), "/elsewhere/New.dpr");
  });
}

// OneLine drops the tab, the line feed and the byte 1, and turns the CR into a blank. The byte E9
// stays because bytes are compared as unsigned, 233 and not a negative number. DLL entries are
// drawn unfiltered.
TEST_F(OptionsListsTest, CellsShowOneLineWithABlankForEachCarriageReturn) {
  RealTypeString->Add("E\tBad");
  RealMessageString->Add("one\r\ntwo\x01\xE9");
  RealDLLString->Add("C:\\A&B\\x.dpr");
  auto dialog = NewDialog();
  // Showing the dialog once loads the working lists, from which the draw handlers still read after
  // it has closed.
  Show(*dialog, [](TForm&) {});
  struct Case {
    forms::TDrawGrid* grid;
    int col, row;
    std::vector<std::string> drawn;
  } cases[] = {
      {dialog->Exceptions, 0, 0, {"Type"}},
      {dialog->Exceptions, 1, 0, {"Message"}},
      {dialog->Exceptions, 0, 1, {"EBad"}},
      {dialog->Exceptions, 1, 1, {"one two\xE9"}},
      {dialog->Exceptions, 1, 2, {}},
      {dialog->DLLs, 0, 0, {"DLL"}},
      {dialog->DLLs, 0, 1, {"C:\\A&B\\x.dpr"}},
      {dialog->DLLs, 0, 2, {}},
  };
  for (const Case& c : cases) {
    forms::RecordingCanvas canvas;
    const forms::TRect cell{10, 20, 109, 36};
    c.grid->DrawCell(canvas, c.col, c.row, cell, {});
    // Collected as a list so that an empty one stands for a cell in which nothing was drawn, as in
    // row 2 with a single entry.
    std::vector<std::string> drawn;
    for (const auto& d : canvas.drawn) {
      drawn.push_back(d.text);
      // DrawCellText moves only the left edge, from 10 to 11.
      EXPECT_EQ(d.rect, (forms::TRect{11, 20, 109, 36}));
      EXPECT_EQ(d.flags, forms::kTextSingleLine | forms::kTextVCenter);
    }
    EXPECT_EQ(drawn, c.drawn) << c.grid->Name() << " " << c.col << "," << c.row;
  }
}

}  // namespace
}  // namespace options::test
