// The options dialog's handlers: loading on show, the enable rules, the key filter, the two
// lists and their grids, and the commit of OK.
#include <algorithm>
#include <memory>

#include "options/message_form.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "platform/text/ascii_text.h"
#include "platform/files/path_parts.h"
#include "toolintf/host_ref.h"
#include "toolintf/tool_intf.h"

namespace options {

using forms::TControl;
using forms::TModalResult;

namespace {

constexpr int kMinErrors = 0;
constexpr int kMaxErrors = 32000;

// Asks before a removal; true on Yes. No is the default answer.
bool ConfirmRemoval() {
  return forms::ShowMessageBox("Are you sure ?", "Warning.", platform::MessageIcon::Question,
                               platform::MessageButtons::YesNo, forms::DefaultButton::Second) ==
         platform::MessageAnswer::Yes;
}

// What a grid cell shows of an ignore-list text: one line, a CR as one blank, other control
// bytes dropped.
std::string OneLine(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32) shown += c;
    else if (byte == 13) shown += ' ';
  }
  return shown;
}

// Draws a cell's text as one line, vertically centred, one pixel in from the left edge.
void DrawCellText(forms::TDrawGrid& grid, forms::TRect rect, const std::string& text) {
  rect.Left += 1;
  grid.Canvas().DrawText(text, rect, forms::kTextSingleLine | forms::kTextVCenter);
}

// Adds a grid row when `count` entries no longer fit into its data rows.
void GrowToHold(forms::TDrawGrid& grid, int count) {
  if (count > grid.RowCount() - 1) grid.SetRowCount(grid.RowCount() + 1);
}

// The selected row's entry index in a list of `count` entries, or -1 when the row holds none.
int SelectedEntry(const forms::TDrawGrid& grid, int count) {
  const int index = grid.Row() - 1;
  return index >= 0 && index < count ? index : -1;
}

// The entry dialog for one add or edit: MessageForm refers to it while it exists.
struct EntryDialog {
  options::TMessageForm form;
  EntryDialog() { options::MessageForm = &form; }
  ~EntryDialog() { options::MessageForm = nullptr; }
};

}  // namespace

void TOptionsForm::FormShow(TControl*) {
  TypeString->Assign(*RealTypeString);
  MessageString->Assign(*RealMessageString);
  DLLString->Assign(*RealDLLString);
  std::vector<std::string> lines;
  for (int i = 0; i < EMailMessage->Count(); ++i) lines.push_back(EMailMessage->Get(i));
  Msg->SetLines(lines);

  Activate->SetChecked(ActivateLog);
  Activate_Handle->SetChecked(ActivateHandle);
  Send_Email->SetChecked(SendEmail);
  Address->SetText(EMailAddress);
  Obj->SetText(EMailObject);
  SaveAll->SetChecked(LSaveAll);
  RewriteLog->SetChecked(LRewriteLog);
  LogNotDuplicate->SetChecked(LNotDuplicate);
  WriteAddress->SetChecked(LWriteAddress);
  WriteAddNoLine->SetChecked(LWriteAddNoLine);
  CompName->SetChecked(LCompName);
  TheDate->SetChecked(LTheDate);
  TheTime->SetChecked(LTheTime);
  ActiveForm->SetChecked(LActiveForm);
  ActiveControl->SetChecked(LActiveControl);
  ExceptionType->SetChecked(LExceptionType);
  ExceptionMessage->SetChecked(LExceptionMessage);
  VersionNumber->SetChecked(LVersionNumber);
  // A count outside the range the dialog edits shows as the nearest end of that range.
  UpDown->SetPosition(std::clamp<std::int32_t>(LErrorsNumber, kMinErrors, kMaxErrors));

  if (Exceptions->RowCount() < TypeString->Count() + 1) Exceptions->SetRowCount(TypeString->Count() + 1);
  if (DLLs->RowCount() < DLLString->Count() + 1) DLLs->SetRowCount(DLLString->Count() + 1);

  // What the controls show, read back as OK reads them, so that a value the dialog shows
  // otherwise than it was committed (a count out of range) is no change of the person's.
  {
    const CommittedOptionsRestorer restorer;
    CommitControls();
    shown_ = CommittedOptions();
  }
  // The default file as read now, for the default save: onto the file as it is at OK, that save
  // writes the fields where the committed set at OK differs from this read, so that what another
  // program changes in the file meanwhile stays in the fields where the dialog's set agreed with
  // the file as read now. A file that cannot be read now is written whole, as without this.
  defaultsRead_.reset();
  if (toolintf::ToolServices) {
    try {
      defaultsRead_ = ReadOptionSet(platform::LocalPath(DefaultPath()));
    } catch (const platform::Error&) {
    }
  }
}

void TOptionsForm::EnableCountControls(bool enabled) {
  LogNumbers->SetEnabled(enabled);
  ErrorsNumber->SetEnabled(enabled);
  UpDown->SetEnabled(enabled);
}

void TOptionsForm::RewriteLogClick(TControl*) {
  EnableCountControls(!RewriteLog->Checked() && !SaveAll->Checked());
  if (RewriteLog->Checked()) {
    VersionNumber->SetEnabled(false);
    VersionNumber->SetChecked(true);
  } else {
    VersionNumber->SetEnabled(true);
  }
}

void TOptionsForm::SaveAllClick(TControl*) {
  RewriteLog->SetEnabled(!SaveAll->Checked());
  if (SaveAll->Checked()) RewriteLog->SetChecked(false);
  EnableCountControls(!RewriteLog->Checked() && !SaveAll->Checked());
}

void TOptionsForm::WriteAddressClick(TControl*) {
  WriteAddNoLine->SetEnabled(WriteAddress->Checked());
  if (!WriteAddNoLine->Enabled()) WriteAddNoLine->SetChecked(false);
}

void TOptionsForm::ErrorsNumberKeyPress(TControl*, char& Key) {
  if (!(Key >= '0' && Key <= '9') && Key != 8) Key = '\0';
}

void TOptionsForm::AddClick(TControl*) {
  EntryDialog entry;
  if (entry.form.ShowModal() != TModalResult::OK) return;
  TypeString->Add(entry.form.ExceptionType->Text());
  MessageString->Add(entry.form.ExceptionMessage->Text());
  GrowToHold(*Exceptions, TypeString->Count());
  Exceptions->SetRow(TypeString->Count());
  Exceptions->Repaint();
}

void TOptionsForm::ExceptionsDblClick(TControl*) {
  const int index = SelectedEntry(*Exceptions, TypeString->Count());
  if (index < 0) return;
  EntryDialog entry;
  entry.form.ExceptionType->SetText(TypeString->Get(index));
  entry.form.ExceptionMessage->SetText(MessageString->Get(index));
  if (entry.form.ShowModal() != TModalResult::OK) return;
  TypeString->Put(index, entry.form.ExceptionType->Text());
  MessageString->Put(index, entry.form.ExceptionMessage->Text());
  Exceptions->Repaint();
}

void TOptionsForm::SubClick(TControl*) {
  const int index = SelectedEntry(*Exceptions, TypeString->Count());
  if (index < 0 || !ConfirmRemoval()) return;
  TypeString->Delete(index);
  MessageString->Delete(index);
  Exceptions->Repaint();
}

void TOptionsForm::ExceptionsDrawCell(TControl*, int ACol, int ARow, forms::TRect Rect, forms::TGridDrawState) {
  if (ARow == 0) {
    DrawCellText(*Exceptions, Rect, ACol == 0 ? "Type" : "Message");
  } else if (ARow - 1 < TypeString->Count()) {
    const TStringList& list = ACol == 0 ? *TypeString : *MessageString;
    DrawCellText(*Exceptions, Rect, OneLine(list.Get(ARow - 1)));
  }
}

void TOptionsForm::DLLItem(std::int32_t Index) {
  if (!OpenDLL->Execute()) return;
  const std::string chosen = OpenDLL->FileName;
  std::string project;
  std::string name = chosen;
  if (toolintf::ToolServices) {
    project = toolintf::ToolServices->GetProjectName();
    // Compared as they stand: a folder that differs only in letter case is another folder.
    if (platform::FolderPart(chosen) == platform::FolderPart(project)) name = platform::BareFileName(chosen);
  }
  if (Index == -1) {
    if (DLLString->IndexOf(name) == -1 && platform::AsciiUpperCopy(chosen) != platform::AsciiUpperCopy(project)) {
      DLLString->Add(name);
      GrowToHold(*DLLs, DLLString->Count());
    }
  } else {
    DLLString->Put(Index, name);
  }
  DLLs->Repaint();
}

void TOptionsForm::Add2Click(TControl*) { DLLItem(-1); }

void TOptionsForm::DLLsDblClick(TControl*) {
  const int index = SelectedEntry(*DLLs, DLLString->Count());
  if (index >= 0) DLLItem(index);
}

void TOptionsForm::Sub2Click(TControl*) {
  const int index = SelectedEntry(*DLLs, DLLString->Count());
  if (index < 0 || !ConfirmRemoval()) return;
  DLLString->Delete(index);
  DLLs->Repaint();
}

void TOptionsForm::DLLsDrawCell(TControl*, int, int ARow, forms::TRect Rect, forms::TGridDrawState) {
  if (ARow == 0) {
    DrawCellText(*DLLs, Rect, "DLL");
  } else if (ARow - 1 < DLLString->Count()) {
    DrawCellText(*DLLs, Rect, DLLString->Get(ARow - 1));
  }
}

void TOptionsForm::OKClick(TControl*) {
  CommitControls();

  if (!toolintf::ToolServices) return;
  const std::string project = toolintf::ToolServices->GetProjectName();
  if (project.empty()) return;
  toolintf::HostRef<toolintf::TIModuleInterface> module(toolintf::ToolServices->GetModuleInterface(project));
  if (!module) return;
  if (toolintf::HostRef<toolintf::TIEditorInterface> editor(module->GetEditorInterface()); editor)
    editor->MarkModified();
  module.reset();
  if (Default->Checked()) {
    // The person's changes and the dialog's set where it differs from the default file as read
    // at show, onto the file as it is now.
    std::optional<OptionSet> before;
    if (defaultsRead_) before = SaveBaseForOtherFile(*defaultsRead_, shown_, CommittedOptions());
    saveOptions_(platform::LocalPath(DefaultPath()), before ? &*before : nullptr);
  }
}

void TOptionsForm::CommitControls() {
  RealTypeString->Assign(*TypeString);
  RealMessageString->Assign(*MessageString);
  RealDLLString->Assign(*DLLString);
  EMailMessage->Clear();
  for (const std::string& line : Msg->Lines()) EMailMessage->Add(line);

  ActivateLog = Activate->Checked();
  ActivateHandle = Activate_Handle->Checked();
  SendEmail = Send_Email->Checked();
  EMailAddress = Address->Text();
  EMailObject = Obj->Text();
  LSaveAll = SaveAll->Checked();
  LRewriteLog = RewriteLog->Checked();
  LNotDuplicate = LogNotDuplicate->Checked();
  LWriteAddress = WriteAddress->Checked();
  LWriteAddNoLine = WriteAddNoLine->Checked();
  LCompName = CompName->Checked();
  LTheDate = TheDate->Checked();
  LTheTime = TheTime->Checked();
  LActiveForm = ActiveForm->Checked();
  LActiveControl = ActiveControl->Checked();
  LExceptionType = ExceptionType->Checked();
  LExceptionMessage = ExceptionMessage->Checked();
  LVersionNumber = VersionNumber->Checked();
  LErrorsNumber = UpDown->Position();
}

}  // namespace options
