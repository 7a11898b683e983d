// The controls of the layer: the state each one holds and the events it raises. Program
// changes go through the Set* operations (which tell the peer); user actions come from the
// backend through the User* operations (which never echo back to the peer). Setting a state
// to the value it already has raises nothing.
#pragma once

#include "forms/export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/canvas.h"
#include "forms/control.h"

namespace forms {

class QH_FORMS_API TLabel : public TControl {
 public:
  TLabel(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::Label; }
};

class QH_FORMS_API TGroupBox : public TControl {
 public:
  TGroupBox(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::GroupBox; }
};

// A check box. OnClick runs on a user click and on every change of Checked by program.
class QH_FORMS_API TCheckBox : public TControl {
 public:
  TCheckBox(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::CheckBox; }

  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  TNotifyEvent OnClick;

  // The user clicked the box (an enabled one): its state flips and OnClick runs.
  void UserClick();

 private:
  bool checked_ = false;
};

// What a button does beyond its OnClick.
enum class TBitBtnKind { Custom, OK, Cancel, Help };

// A push button. OK kind: default button, closes its form with OK; Cancel kind: cancel button,
// closes with Cancel; Help kind: nothing of its own.
class QH_FORMS_API TButton : public TControl {
 public:
  TButton(TControl* parent, std::string name, TBounds bounds, TBitBtnKind kind = TBitBtnKind::Custom);
  ControlKind Kind() const override { return ControlKind::Button; }

  TBitBtnKind ButtonKind() const { return kind_; }
  // The form's default button (OK kind), which Enter presses when no button has the focus.
  bool Default() const { return kind_ == TBitBtnKind::OK; }
  bool Cancel() const { return kind_ == TBitBtnKind::Cancel; }
  // Drawn as the default button now: the focused push button, or the Default one while the
  // focus is on no button (TForm::ShownDefaultButton). The peer reads it on StateChanged.
  bool ShownAsDefault() const;
  TNotifyEvent OnClick;

  // The user clicked the button (an enabled one): the form's modal result is set from the kind,
  // then OnClick runs.
  void UserClick();

 private:
  TBitBtnKind kind_;
};

// A flat button with a glyph.
class QH_FORMS_API TSpeedButton : public TControl {
 public:
  TSpeedButton(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::SpeedButton; }

  const TGlyph& Glyph() const { return glyph_; }
  void SetGlyph(const TGlyph& glyph);
  TNotifyEvent OnClick;
  void UserClick();

 private:
  TGlyph glyph_;
};

// The handler of a typed character; setting `Key` to '\0' cancels the character.
using TKeyPressEvent = std::function<void(TControl* Sender, char& Key)>;

// A single-line edit. OnChange runs on every change of the text, by program or by the user.
class QH_FORMS_API TEdit : public TControl {
 public:
  TEdit(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::Edit; }

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  TNotifyEvent OnChange;
  TKeyPressEvent OnKeyPress;

  // The user typed `key`: OnKeyPress may cancel it. Returns the character to insert, '\0' for
  // none. The backend inserts it and then reports the new text with UserEdited.
  char UserKeyPress(char key);
  // The user changed the text (typing, deleting, pasting).
  void UserEdited(std::string text);

 private:
  std::string text_;
};

// A multi-line edit. Its text holds its lines separated by CR LF.
class QH_FORMS_API TMemo : public TControl {
 public:
  TMemo(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::Memo; }

  // The whole text, lines separated by CR LF.
  const std::string& Text() const { return text_; }
  // Takes a text with any line breaks (CR LF, CR or LF) and keeps it with CR LF.
  void SetText(std::string_view text);
  // The lines; a text that ends in a line break has no empty last line.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  TNotifyEvent OnChange;

  void UserEdited(std::string_view text);

 private:
  bool Store(std::string_view text);
  std::string text_;
};

class QH_FORMS_API TTabSheet : public TControl {
 public:
  TTabSheet(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::TabSheet; }
};

// Pages on tabs; its children are its TTabSheet pages, in tab order.
class QH_FORMS_API TPageControl : public TControl {
 public:
  TPageControl(TControl* parent, std::string name, TBounds bounds) : TControl(parent, std::move(name), bounds) {}
  ControlKind Kind() const override { return ControlKind::PageControl; }

  int ActivePageIndex() const { return active_; }
  // Shows the page at `index`; an index outside the pages changes nothing.
  void SetActivePageIndex(int index);
  // The user chose the page at `index` by its tab (the peer shows it already). A backend
  // reports only a page there is, never a tab control's -1 for "none selected"; an index
  // outside the pages changes nothing.
  void UserSelectPage(int index);
  // The user pressed a page key: the next or previous page, wrapping around at either end; the
  // peer is told to show it.
  void UserStepPage(PageStep step);

 private:
  bool HasPage(int index) const { return index >= 0 && index < static_cast<int>(Controls().size()); }
  int active_ = 0;
};

// An up-down control attached to an edit, which shows its position. Reading the position reads
// the edit's text: digits above Max give Max, an empty or unreadable text gives Min.
class QH_FORMS_API TUpDown : public TControl {
 public:
  TUpDown(TControl* parent, std::string name, TBounds bounds, TEdit& associate, int min, int max);
  ControlKind Kind() const override { return ControlKind::UpDown; }

  int Min() const { return min_; }
  int Max() const { return max_; }
  TEdit& Associate() const { return associate_; }
  int Position() const;
  // Clamps to Min..Max and writes the position into the edit (whose OnChange runs).
  void SetPosition(int position);
  // The user pressed an arrow: one step up (+1) or down (-1), without wrapping around.
  void UserStep(int delta);

 private:
  TEdit& associate_;
  int min_;
  int max_;
};

// An owner-drawn grid of whole-row selection: the backend paints each cell's background (the
// highlight for the selected row) and grid lines, then calls DrawCell for its content.
class QH_FORMS_API TDrawGrid : public TControl {
 public:
  TDrawGrid(TControl* parent, std::string name, TBounds bounds, std::vector<int> colWidths,
            int rowCount, int rowHeight);
  ControlKind Kind() const override { return ControlKind::DrawGrid; }

  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  const std::vector<int>& ColWidths() const { return colWidths_; }
  int DefaultRowHeight() const { return rowHeight_; }
  int FixedRows() const { return 1; }
  int RowCount() const { return rowCount_; }
  void SetRowCount(int rowCount);
  // The selected row, FixedRows() or below.
  int Row() const { return row_; }
  void SetRow(int row);
  // Paints the grid again.
  void Repaint();

  using TDrawCellEvent = std::function<void(TControl* Sender, int ACol, int ARow, TRect Rect,
                                            TGridDrawState State)>;
  TDrawCellEvent OnDrawCell;
  TNotifyEvent OnDblClick;

  // The canvas of the cell being drawn; valid only inside OnDrawCell.
  TCanvas& Canvas() const { return *canvas_; }
  // Called by the backend for each cell it paints, after the background.
  void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);

  void UserSelectRow(int row);
  void UserDblClick();

 private:
  std::vector<int> colWidths_;
  int rowCount_;
  int rowHeight_;
  int row_ = 1;
  TCanvas* canvas_ = nullptr;
};

// The file-open dialog: a component without a peer of its own.
class QH_FORMS_API TOpenDialog {
 public:
  std::string Title;
  // "Description|pattern" pairs joined by '|'.
  std::string Filter;
  std::string DefaultExt;
  // The chosen file's full path after Execute returns true.
  std::string FileName;

  // Lets the user choose; false when cancelled.
  bool Execute() { return CurrentBackend().ExecuteOpenDialog(*this); }
};

// Shows a question box owned by the foreground window through the current backend.
QH_FORMS_API platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                       platform::MessageIcon icon, platform::MessageButtons buttons,
                                       DefaultButton defaultButton);

}  // namespace forms
