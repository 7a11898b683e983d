/*
 * Carries out the controls' state changes and raises their events. The setters of the check box,
 * edit and memo stop when the value is already held; otherwise they store it, tell the peer and
 * then run the event, so a handler sees the new state. Text the user edited is stored without
 * telling the peer that reported it, while a box click, a page key and an up-down arrow go through
 * the setters. Handlers of user actions run inside HandleUserAction. An up-down keeps no position
 * of its own: it parses and rewrites its edit's text.
 */
#include "forms/controls.h"

#include <algorithm>
#include <charconv>

namespace forms {

TColor PaletteRgb(TPaletteColor color) {
  static constexpr TColor kRgb[16] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
      0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
  };
  // The mask keeps the index inside the 16 entries: a value of 17 reads entry 1.
  return kRgb[static_cast<std::size_t>(color) & 15];
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
  if (OnClick) OnClick(this);
}

void TCheckBox::UserClick() {
  if (!Enabled()) return;
  HandleUserAction([this] { SetChecked(!checked_); });
}

TButton::TButton(TControl* parent, std::string name, TBounds bounds, TBitBtnKind kind)
    : TControl(parent, std::move(name), bounds), kind_(kind) {}

bool TButton::ShownAsDefault() const {
  const TForm* form = Form();
  return form && form->ShownDefaultButton() == this;
}

void TButton::UserClick() {
  if (!Enabled()) return;
  HandleUserAction([this] {
    // The result goes first, so the form closes even when the handler fails: what the handler
    // did before it failed stays done.
    if (TForm* form = Form()) {
      if (kind_ == TBitBtnKind::OK) form->SetModalResult(TModalResult::OK);
      if (kind_ == TBitBtnKind::Cancel) form->SetModalResult(TModalResult::Cancel);
    }
    if (OnClick) OnClick(this);
  });
}

void TSpeedButton::SetGlyph(const TGlyph& glyph) {
  // There is no test for an equal glyph, so each call tells the peer.
  glyph_ = glyph;
  Changed();
}

void TSpeedButton::UserClick() {
  if (!Enabled()) return;
  HandleUserAction([this] {
    if (OnClick) OnClick(this);
  });
}

void TEdit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
  if (OnChange) OnChange(this);
}

char TEdit::UserKeyPress(char key) {
  // The handler gets `key` by reference and changes this local copy. If it throws, whatever the
  // copy holds by then is returned, so a character not yet cancelled is still inserted.
  HandleUserAction([&] {
    if (OnKeyPress) OnKeyPress(this, key);
  });
  return key;
}

void TEdit::UserEdited(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  HandleUserAction([this] {
    if (OnChange) OnChange(this);
  });
}

namespace {

// `text` with every line break (CR LF, CR or LF) as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Skipping the LF of a CR LF pair makes it one break; LF followed by CR still counts as two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool TMemo::Store(std::string_view text) {
  std::string stored = WithCrLf(text);
  // The comparison comes after the conversion, so storing "a\nb" over "a\r\nb" is no change and
  // raises nothing.
  if (stored == text_) return false;
  text_ = std::move(stored);
  return true;
}

void TMemo::SetText(std::string_view text) {
  if (!Store(text)) return;
  Changed();
  if (OnChange) OnChange(this);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text_.size()) {
    std::size_t end = text_.find("\r\n", start);
    if (end == std::string::npos) end = text_.size();
    lines.push_back(text_.substr(start, end - start));
    // For "a\r\n" the next start is 3, the size, so no empty last line is added. Without a final
    // break, start passes the size and the loop ends as well.
    start = end + 2;
  }
  return lines;
}

// An empty last line does not survive the round trip: {"x", ""} is stored as "x\r\n", which Lines
// returns as {"x"}.
void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  SetText(text);
}

void TMemo::UserEdited(std::string_view text) {
  if (!Store(text)) return;
  HandleUserAction([this] {
    if (OnChange) OnChange(this);
  });
}

void TPageControl::SetActivePageIndex(int index) {
  if (index == active_ || !HasPage(index)) return;
  active_ = index;
  Changed();
}

void TPageControl::UserSelectPage(int index) {
  if (HasPage(index)) active_ = index;
}

void TPageControl::UserStepPage(PageStep step) {
  const int count = static_cast<int>(Controls().size());
  if (count == 0) return;
  // Adding count - 1 steps back without a negative remainder: on page 0 of 3, (0 + 2) % 3 is 2.
  // With a single page the index stays the same and the peer is not told.
  SetActivePageIndex((active_ + (step == PageStep::Next ? 1 : count - 1)) % count);
}

TUpDown::TUpDown(TControl* parent, std::string name, TBounds bounds, TEdit& associate, int min, int max)
    : TControl(parent, std::move(name), bounds), associate_(associate), min_(min), max_(max) {}

int TUpDown::Position() const {
  const std::string& text = associate_.Text();
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return min_;
  // For a text of zeros only, find_first_not_of gives npos and min turns it into the size;
  // from_chars then gets an empty range and leaves value at 0.
  const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
  // More than nine significant digits is past any Max an int can hold.
  if (text.size() - first > 9) return max_;
  int value = 0;
  std::from_chars(text.data() + first, text.data() + text.size(), value);
  return std::clamp(value, min_, max_);
}

void TUpDown::SetPosition(int position) {
  // Texts are compared, not numbers: setting 7 over "007" rewrites the edit as "7" and runs its
  // OnChange.
  associate_.SetText(std::to_string(std::clamp(position, min_, max_)));
}

void TUpDown::UserStep(int delta) {
  if (!Enabled()) return;
  HandleUserAction([this, delta] { SetPosition(Position() + delta); });
}

TDrawGrid::TDrawGrid(TControl* parent, std::string name, TBounds bounds, std::vector<int> colWidths,
                     int rowCount, int rowHeight)
    : TControl(parent, std::move(name), bounds),
      colWidths_(std::move(colWidths)),
      rowCount_(rowCount),
      rowHeight_(rowHeight) {}

void TDrawGrid::SetRowCount(int rowCount) {
  // At least one row stays below the fixed one, so a count of 0 becomes 2 and the selection has a
  // row to stand on.
  rowCount = std::max(rowCount, FixedRows() + 1);
  if (rowCount == rowCount_) return;
  rowCount_ = rowCount;
  row_ = std::min(row_, rowCount_ - 1);
  Changed();
}

void TDrawGrid::SetRow(int row) {
  if (row < FixedRows() || row >= rowCount_ || row == row_) return;
  row_ = row;
  Changed();
}

void TDrawGrid::Repaint() {
  if (peer()) peer()->Invalidate();
}

void TDrawGrid::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
  if (!OnDrawCell) return;
  // canvas_ is set only for the length of the handler. The destructor of `reset` clears it on
  // every way out, so Canvas() keeps no pointer to a canvas from an earlier cell.
  canvas_ = &canvas;
  struct Reset {
    TCanvas*& canvas;
    ~Reset() { canvas = nullptr; }
  } reset{canvas_};
  HandleUserAction([&] { OnDrawCell(this, col, row, rect, state); });
}

void TDrawGrid::UserSelectRow(int row) {
  if (row >= FixedRows() && row < rowCount_) row_ = row;
}

void TDrawGrid::UserDblClick() {
  HandleUserAction([this] {
    if (OnDblClick) OnDblClick(this);
  });
}

platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                       platform::MessageIcon icon, platform::MessageButtons buttons,
                                       DefaultButton defaultButton) {
  return CurrentBackend().ShowMessageBox(text, caption, icon, buttons, defaultButton);
}

}  // namespace forms
