// The owner-drawn grid: a window that paints the fixed header row, the data rows with the
// selected one highlighted, and one-pixel grid lines, and lets the grid's draw handler put the
// text into each cell through a canvas over the window's device context (DrawTextW).
#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextW

#include <algorithm>
#include <string>

#include "forms/controls.h"
#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"
#include "forms/win32/win32_peers.h"
#include "platform/text/win32_wide_text.h"

namespace forms::win32 {
namespace {

// Draws a scrolling grid in a window of its own and turns mouse, wheel and keys into row
// selections on the control. Grid row 0 is the header and stays at the top; top_ counts the data
// rows scrolled out above, and painting, hit testing and scrolling all work from it. A selection
// goes to the control first and Sync then reads the row back, brings it into view and repaints.
// Cell text comes from the control's draw handler, called for each cell during painting.
constexpr int kLine = 1;  // grid line width
constexpr const char* kGridClass = "QuillhookGrid";

class DcCanvas : public TCanvas {
 public:
  explicit DcCanvas(HDC dc) : dc_(dc) {}
  void DrawText(std::string_view text, const TRect& rect, unsigned flags) override {
    RECT box{rect.Left, rect.Top, rect.Right, rect.Bottom};
    UINT format = DT_LEFT | DT_NOPREFIX;
    if (flags & kTextSingleLine) format |= DT_SINGLELINE;
    if (flags & kTextVCenter) format |= DT_VCENTER;
    // The saved state brings back the old clip region afterwards; without it the next cell would
    // be clipped to this one as well.
    const int saved = SaveDC(dc_);
    IntersectClipRect(dc_, box.left, box.top, box.right, box.bottom);
    // As characters of the process's code page: DrawTextA would read the bytes in the code page
    // of the font's character set, which is not the process's when its manifest asks for UTF-8.
    const std::wstring wide = platform::WideFromCodePage(CP_ACP, text);
    ::DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &box, format);
    RestoreDC(dc_, saved);
  }

 private:
  HDC dc_;
};

class GridPeer : public Win32Peer {
 public:
  GridPeer(TDrawGrid& grid, const Placement& at)
      : Win32Peer(grid, MakeChildWindow(grid, at, WS_EX_CLIENTEDGE, kGridClass, WS_VSCROLL | WS_TABSTOP), at) {}

  TDrawGrid& grid() const { return static_cast<TDrawGrid&>(control_); }

  void StateChanged() override {
    Win32Peer::StateChanged();
    Sync();
  }
  void Invalidate() override { InvalidateRect(window_, nullptr, TRUE); }

  // The scroll bar's range and the selected row in view.
  void Sync() {
    const int dataRows = grid().RowCount() - 1;
    const int visible = VisibleDataRows();
    // Data row n has the zero-based position n - 1. With 21 rows in all, 5 visible, top_ 0 and row
    // 8 selected, position 7 is past the view, so top becomes 8 - 5 = 3 and rows 4 to 8 show. The
    // last max covers a selected row of 0, which would give -1.
    int top = std::clamp(top_, 0, std::max(0, dataRows - visible));
    if (grid().Row() - 1 < top) top = grid().Row() - 1;
    if (grid().Row() - 1 >= top + visible) top = grid().Row() - visible;
    top_ = std::max(0, top);
    // Windows lets the thumb go no further than the maximum less the page plus one: for 20 data
    // rows and 5 visible, 19 - 5 + 1 = 15, the same limit as the clamp above. SIF_DISABLENOSCROLL
    // greys the bar when all rows fit instead of hiding it, so the client width does not change.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, dataRows - 1),
                    static_cast<UINT>(visible), top_, 0};
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
    InvalidateRect(window_, nullptr, TRUE);
  }

  void Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, FontOf(control_));
    SetBkMode(dc, TRANSPARENT);
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldPen = SelectObject(dc, line);
    DcCanvas canvas(dc);
    const bool focused = GetFocus() == window_;
    const int pitch = grid().DefaultRowHeight() + kLine;
    // Goes on while a row's top edge is inside the client area, so a row cut off at the bottom is
    // painted too.
    for (int screenRow = 0; screenRow * pitch < client.bottom; ++screenRow) {
      // The header ignores top_; the line below it shows row top_ + 1.
      const int row = screenRow == 0 ? 0 : top_ + screenRow;
      if (row >= grid().RowCount()) break;
      const bool fixed = row == 0;
      const bool selected = !fixed && row == grid().Row();
      int left = 0;
      for (int col = 0; col < grid().ColCount(); ++col) {
        const int width = grid().ColWidths()[static_cast<std::size_t>(col)];
        RECT cell{left, screenRow * pitch, left + width, screenRow * pitch + grid().DefaultRowHeight()};
        FillRect(dc, &cell, GetSysColorBrush(fixed ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (fixed) DrawEdge(dc, &cell, BDR_RAISEDINNER, BF_RECT);
        // Set before the draw handler runs, since the canvas draws with whatever colour and font
        // the device context holds.
        SetTextColor(dc, GetSysColor(fixed ? COLOR_BTNTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        grid().DrawCell(canvas, col, row, TRect{cell.left, cell.top, cell.right, cell.bottom},
                        TGridDrawState{selected, selected && focused, fixed});
        if (selected && focused) DrawFocusRect(dc, &cell);
        // The lines run in the one-pixel gap right of and below the cell. LineTo leaves out its
        // end point, so kLine is added to fill the corner where they meet.
        MoveToEx(dc, cell.right, cell.top, nullptr);
        LineTo(dc, cell.right, cell.bottom + kLine);
        MoveToEx(dc, cell.left, cell.bottom, nullptr);
        LineTo(dc, cell.right + kLine, cell.bottom);
        left += width + kLine;
      }
    }
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, oldPen);
    DeleteObject(line);
    SelectObject(dc, oldFont);
    EndPaint(window_, &paint);
  }

  void Select(int row) {
    // Without a data row the clamp below would have an upper bound under its lower one, which
    // std::clamp does not allow.
    if (grid().RowCount() < 2) return;
    grid().UserSelectRow(std::clamp(row, 1, grid().RowCount() - 1));
    Sync();
  }

  // The grid row at client height `y`; -1 below the last row.
  int RowAt(int y) const {
    // A grid line counts with the row above it. With a row height of 17 the pitch is 18, so y = 40
    // gives screen row 2, and with top_ at 3 that is row 5.
    const int screenRow = y / (grid().DefaultRowHeight() + kLine);
    if (screenRow == 0) return 0;
    const int row = top_ + screenRow;
    return row < grid().RowCount() ? row : -1;
  }

  int VisibleDataRows() const {
    RECT client;
    GetClientRect(window_, &client);
    // Counts whole rows only and takes one off for the header. The floor of 1 keeps paging moving
    // in a very low window.
    return std::max(1, static_cast<int>(client.bottom) / (grid().DefaultRowHeight() + kLine) - 1);
  }

  // Moves the view and leaves the selection alone, so the selected row may scroll out of sight
  // until the next Sync brings it back.
  void Scroll(int request) {
    int top = top_;
    switch (request) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= VisibleDataRows(); break;
      case SB_PAGEDOWN: top += VisibleDataRows(); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The scroll message carries only 16 bits of thumb position; asking for the track position
        // gives all 32.
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, SB_VERT, &info);
        top = info.nTrackPos;
        break;
      }
      default: return;
    }
    // Requests may overshoot either end, as a page up near the top does; this holds them to the
    // range Sync uses.
    top_ = std::clamp(top, 0, std::max(0, grid().RowCount() - 1 - VisibleDataRows()));
    SetScrollPos(window_, SB_VERT, top_, TRUE);
    InvalidateRect(window_, nullptr, TRUE);
  }

  int top_ = 0;  // data rows scrolled out above
};

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* peer = static_cast<GridPeer*>(Win32Peer::Of(window));
  // Messages sent while the window is being created can arrive before it has a peer.
  if (peer == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: peer->Paint(); return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: peer->Sync(); return 0;
    case WM_VSCROLL: peer->Scroll(LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: peer->Scroll(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, TRUE); return 0;
    // Claims the arrow keys, which the dialog handling would otherwise use to move between
    // controls; Tab is left to it.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      const int row = peer->RowAt(static_cast<short>(HIWORD(lParam)));
      // Leaves out both the header (0) and the space below the last row (-1).
      if (row > 0) peer->Select(row);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // The first click of the pair has already selected the row.
      if (peer->RowAt(static_cast<short>(HIWORD(lParam))) > 0) peer->grid().UserDblClick();
      return 0;
    case WM_KEYDOWN: {
      const int row = peer->grid().Row();
      switch (wParam) {
        case VK_UP: peer->Select(row - 1); return 0;
        case VK_DOWN: peer->Select(row + 1); return 0;
        // May go below 1 or, for page down, past the end; Select clamps it, so row 3 less 5
        // visible rows lands on row 1.
        case VK_PRIOR: peer->Select(row - peer->VisibleDataRows()); return 0;
        case VK_NEXT: peer->Select(row + peer->VisibleDataRows()); return 0;
        case VK_HOME: peer->Select(1); return 0;
        case VK_END: peer->Select(peer->grid().RowCount() - 1); return 0;
        default: break;
      }
      break;
    }
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the grid's window class once per process.
void RegisterGridClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSA grid{};
  // Without this style Windows sends a second button press in place of WM_LBUTTONDBLCLK.
  grid.style = CS_DBLCLKS;
  grid.lpfnWndProc = GridProc;
  grid.hInstance = GetModuleHandleA(nullptr);
  grid.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  grid.lpszClassName = kGridClass;
  RegisterClassA(&grid);
  registered = true;
}

}  // namespace

std::unique_ptr<Peer> MakeGridPeer(TControl& control, const Placement& placement) {
  // The class has to exist before the peer's constructor creates a window of it.
  RegisterGridClass();
  auto peer = std::make_unique<GridPeer>(static_cast<TDrawGrid&>(control), placement);
  // Sets up the scroll bar and brings the selected row into view before the grid is first used.
  peer->StateChanged();
  return peer;
}

}  // namespace forms::win32
