// The peers of the plain controls, and the one factory of every control's peer.
#include "forms/win32/win32_peers.h"

#include <commctrl.h>

#include <vector>

#include "forms/controls.h"
#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

constexpr const char* kOldProcProperty = "QuillhookOldProc";

// Puts `proc` in front of `window`'s own procedure, which is kept in a property of the window
// for CallReplaced.
void Subclass(HWND window, WNDPROC proc) {
  SetPropA(window, kOldProcProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_WNDPROC)));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// Hands a message on to the procedure Subclass replaced, and puts that one back as the window
// goes.
LRESULT CallReplaced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto oldProc = reinterpret_cast<WNDPROC>(GetPropA(window, kOldProcProperty));
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
    RemovePropA(window, kOldProcProperty);
  }
  return CallWindowProcA(oldProc, window, message, wParam, lParam);
}
// Control ids start above IDOK and IDCANCEL, which stand for Enter and Esc.
int nextControlId = 1000;

}  // namespace

HWND MakeChildWindow(TControl& control, const Placement& placement, DWORD exStyle, const char* className,
                     DWORD style) {
  const TBounds& b = control.Bounds();
  HWND window = CreateControlWindow(control, exStyle, className, control.Caption().c_str(),
                                    WS_CHILD | WS_VISIBLE | style, placement.origin.x + b.Left,
                                    placement.origin.y + b.Top, b.Width, b.Height, placement.container,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)));
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), FALSE);
  return window;
}

namespace {

class LabelPeer : public Win32Peer {
 public:
  LabelPeer(TControl& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, "STATIC", SS_LEFTNOWORDWRAP), at) {}
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    Win32Peer::StateChanged();
    // Labels size themselves to their text, as the layout's auto-sized labels do.
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, FontOf(control_));
    RECT text{0, 0, 0, 0};
    DrawTextA(dc, control_.Caption().c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    const TBounds& b = control_.Bounds();
    if (text.right > b.Width)
      SetWindowPos(window_, nullptr, 0, 0, text.right, b.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// A frame and its caption. Its children sit beside it in the same container, so it goes to the
// bottom of the stacking order, under them.
class GroupBoxPeer : public Win32Peer {
 public:
  GroupBoxPeer(TControl& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, "BUTTON", BS_GROUPBOX), at) {
    SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Placement ChildPlacement() const override {
    const TBounds& b = control_.Bounds();
    return {placement_.container, {placement_.origin.x + b.Left, placement_.origin.y + b.Top}};
  }
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    Win32Peer::StateChanged();
  }
};

class CheckBoxPeer : public Win32Peer {
 public:
  CheckBoxPeer(TCheckBox& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, "BUTTON", BS_CHECKBOX | WS_TABSTOP), at) {}
  void Command(int notification) override {
    if (notification == BN_CLICKED) static_cast<TCheckBox&>(control_).UserClick();
  }
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    SendMessageA(window_, BM_SETCHECK, static_cast<TCheckBox&>(control_).Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    Win32Peer::StateChanged();
  }
};

// Lets each typed character through the edit's key filter before the edit sees it. Enter, Esc
// and Tab belong to the dialog and pass untouched.
LRESULT CALLBACK KeyFilterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam != '\r' && wParam != '\x1b' && wParam != '\t' && wParam <= 0xFF) {
    if (auto* peer = Win32Peer::Of(window)) {
      const char kept = static_cast<TEdit&>(peer->control()).UserKeyPress(static_cast<char>(wParam));
      if (kept == '\0') return 0;
      wParam = static_cast<unsigned char>(kept);
    }
  }
  return CallReplaced(window, message, wParam, lParam);
}

// A memo takes no Tab, as the component library's memo does unless it is asked to: Tab and
// Shift+Tab go on to the next control (a multi-line edit would keep every key), Enter stays a
// new line.
LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallReplaced(window, message, wParam, lParam);
  if (message == WM_GETDLGCODE && wParam == VK_TAB) return result & ~(DLGC_WANTTAB | DLGC_WANTMESSAGE);
  return result;
}

// A single- or multi-line edit. Text set by program is shown without reporting a user edit.
class TextPeer : public Win32Peer {
 public:
  TextPeer(TControl& control, const Placement& at, DWORD style)
      : Win32Peer(control, MakeChildWindow(control, at, WS_EX_CLIENTEDGE, "EDIT", style | WS_TABSTOP), at) {}
  void Command(int notification) override {
    if (notification != EN_CHANGE || updating_) return;
    if (control_.Kind() == ControlKind::Edit) static_cast<TEdit&>(control_).UserEdited(WindowText(window_));
    else static_cast<TMemo&>(control_).UserEdited(WindowText(window_));
  }
  void StateChanged() override {
    const std::string& text = control_.Kind() == ControlKind::Edit ? static_cast<TEdit&>(control_).Text()
                                                                     : static_cast<TMemo&>(control_).Text();
    if (WindowText(window_) != text) {
      updating_ = true;
      SetWindowTextA(window_, text.c_str());
      updating_ = false;
    }
    Win32Peer::StateChanged();
  }

 private:
  bool updating_ = false;
};

class EditPeer : public TextPeer {
 public:
  EditPeer(TEdit& control, const Placement& at) : TextPeer(control, at, ES_AUTOHSCROLL) {
    Subclass(window_, KeyFilterProc);
  }
};

class MemoPeer : public TextPeer {
 public:
  MemoPeer(TMemo& control, const Placement& at)
      : TextPeer(control, at, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL) {
    Subclass(window_, MemoProc);
  }
};

class TabSheetPeer;

// Tabs; each page is a container window of its own inside the tab control's display area,
// shown while its tab is selected. The tab control is a tab stop itself (Left and Right then
// change pages) and a container of its pages: the modal loop's Tab walk (win32_backend.cpp)
// stops on it before it steps into the shown page, which the dialog manager, stepping into any
// WS_EX_CONTROLPARENT window without stopping, would not.
class PageControlPeer : public Win32Peer {
 public:
  PageControlPeer(TPageControl& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, WS_EX_CONTROLPARENT, WC_TABCONTROLA,
                                           WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                  at) {}
  LRESULT Notify(NMHDR* header) override {
    if (header->code == TCN_SELCHANGE) {
      // -1 when no tab is selected: no page to report.
      if (const int selected = TabCtrl_GetCurSel(window_); selected >= 0)
        static_cast<TPageControl&>(control_).UserSelectPage(selected);
      ShowPages();
    }
    return 0;
  }
  void StateChanged() override {
    TabCtrl_SetCurSel(window_, static_cast<TPageControl&>(control_).ActivePageIndex());
    Win32Peer::StateChanged();
    ShowPages();
  }
  void AddPage(HWND page) {
    pages_.push_back(page);
    ShowPages();
  }
  void RemovePage(HWND page) { std::erase(pages_, page); }
  // The display area below the tabs, in the tab control's client coordinates.
  RECT DisplayArea() const {
    const TBounds& b = control_.Bounds();
    RECT area{0, 0, b.Width, b.Height};
    TabCtrl_AdjustRect(window_, FALSE, &area);
    return area;
  }

 private:
  // Every page fills the display area, which depends on the tabs there are; the active one shows.
  void ShowPages() {
    const RECT area = DisplayArea();
    const int active = static_cast<TPageControl&>(control_).ActivePageIndex();
    // Keys must not go to a control on a page that is going out of sight.
    HWND focus = GetFocus();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (static_cast<int>(i) != active && focus && IsChild(pages_[i], focus)) SetFocus(window_);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      SetWindowPos(pages_[i], nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (static_cast<int>(i) == active ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
  }
  std::vector<HWND> pages_;
};

HWND MakePage(TControl& control, PageControlPeer& pages) {
  const RECT area = pages.DisplayArea();
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(control.Caption().c_str());
  const int index = TabCtrl_GetItemCount(pages.window());
  SendMessageA(pages.window(), TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  RegisterContainerClasses();
  return CreateControlWindow(control, WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, pages.window(), nullptr);
}

class TabSheetPeer : public Win32Peer {
 public:
  TabSheetPeer(TControl& control, PageControlPeer& pages)
      : Win32Peer(control, MakePage(control, pages), {pages.window(), {0, 0}}), pages_(pages) {
    pages_.AddPage(window_);
  }
  ~TabSheetPeer() override { pages_.RemovePage(window_); }
  Placement ChildPlacement() const override { return {window_, {0, 0}}; }
  void StateChanged() override {
    HWND tabs = pages_.window();
    const int count = TabCtrl_GetItemCount(tabs);
    const auto& siblings = control_.Parent()->Controls();
    for (int i = 0; i < count && i < static_cast<int>(siblings.size()); ++i) {
      if (siblings[static_cast<std::size_t>(i)].get() != &control_) continue;
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(control_.Caption().c_str());
      SendMessageA(tabs, TCM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    EnableWindow(window_, control_.Enabled());
  }

 private:
  PageControlPeer& pages_;
};

// A push button, drawn as the default button (BS_DEFPUSHBUTTON) while the form says it is the
// one Enter presses (TButton::ShownAsDefault): the focused push button, else the Default one.
// Enter itself reaches the form through IsDialogMessage's IDOK (TForm::UserEnter), or, on the
// focused default-looking button, as its own click.
class ButtonPeer : public Win32Peer {
 public:
  ButtonPeer(TButton& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, "BUTTON", WS_TABSTOP | Look(control)), at) {}
  void Command(int notification) override {
    if (notification == BN_CLICKED) static_cast<TButton&>(control_).UserClick();
  }
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    const DWORD look = Look(static_cast<TButton&>(control_));
    if ((GetWindowLongPtrA(window_, GWL_STYLE) & BS_TYPEMASK) != look) SendMessageA(window_, BM_SETSTYLE, look, TRUE);
    Win32Peer::StateChanged();
  }

 private:
  static DWORD Look(const TButton& button) { return button.ShownAsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
};

// The mouse on a flat button, which takes no focus from a click: the component library's flat
// buttons are no windows of their own, so a click leaves the focus on the control the person
// was in, and it is still there when what the click opened (a form, the file dialog, a
// question) has closed. A native button takes the focus on the press; this one is pressed,
// shown pressed while the mouse stays on it, and clicked on the release, as a button is. It
// is a tab stop all the same, so that the keyboard alone can add and remove entries (Tab to
// it, then Space, which the native button handles).
LRESULT CALLBACK FlatButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto inside = [&] {
    RECT face;
    GetClientRect(window, &face);
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&face, at) != FALSE;
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(window);
      SendMessageA(window, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == window) SendMessageA(window, BM_SETSTATE, inside() ? TRUE : FALSE, 0);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) {
        const bool clicked = inside();
        ReleaseCapture();  // WM_CAPTURECHANGED shows it up again
        if (clicked)
          SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                       reinterpret_cast<LPARAM>(window));
      }
      return 0;
    case WM_CAPTURECHANGED:
      SendMessageA(window, BM_SETSTATE, FALSE, 0);
      return 0;
  }
  return CallReplaced(window, message, wParam, lParam);
}

// A flat button: its glyph and caption on the face, a sunken edge while pressed.
class SpeedButtonPeer : public Win32Peer {
 public:
  SpeedButtonPeer(TSpeedButton& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, "BUTTON", BS_OWNERDRAW | WS_TABSTOP), at) {
    Subclass(window_, FlatButtonProc);
  }
  void Command(int notification) override {
    if (notification == BN_CLICKED) static_cast<TSpeedButton&>(control_).UserClick();
  }
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    Win32Peer::StateChanged();
    InvalidateRect(window_, nullptr, TRUE);
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    RECT face = item.rcItem;
    FillRect(item.hDC, &face, GetSysColorBrush(COLOR_BTNFACE));
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    if (pressed) DrawEdge(item.hDC, &face, BDR_SUNKENOUTER, BF_RECT);
    const int shift = pressed ? 1 : 0;
    const TGlyph& glyph = static_cast<TSpeedButton&>(control_).Glyph();
    int textLeft = face.left + 4;
    if (!glyph.Empty) {
      const int left = face.left + 4 + shift;
      const int top = face.top + (face.bottom - face.top - TGlyph::kSize) / 2 + shift;
      for (int y = 0; y < TGlyph::kSize; ++y)
        for (int x = 0; x < TGlyph::kSize; ++x) {
          if (glyph.At(x, y) == glyph.TransparentColor()) continue;
          const TColor rgb = PaletteRgb(glyph.At(x, y));
          SetPixelV(item.hDC, left + x, top + y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        }
      textLeft = left + TGlyph::kSize + 4;
    }
    RECT text{textLeft + shift, face.top + shift, face.right, face.bottom + shift};
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(control_.Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(item.hDC, FontOf(control_));
    DrawTextA(item.hDC, control_.Caption().c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS) {
      RECT ring = item.rcItem;
      InflateRect(&ring, -2, -2);
      DrawFocusRect(item.hDC, &ring);
    }
  }
};

// The arrows; each click (or Up/Down in the edit) is one step of the control, which writes the
// position into its edit. Attached to the edit as the component library attaches them: the
// up-down takes its place at the edit's right edge (UDS_ALIGNRIGHT), drawn as one with it.
class UpDownPeer : public Win32Peer {
 public:
  UpDownPeer(TUpDown& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, 0, UPDOWN_CLASSA, UDS_ALIGNRIGHT | UDS_ARROWKEYS), at) {
    SendMessageA(window_, UDM_SETRANGE32, control.Min(), control.Max());
    if (auto* edit = static_cast<Win32Peer*>(control.Associate().peer()))
      SendMessageA(window_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->window()), 0);
  }
  // The buddy placed the up-down; the control's bounds stay the layout's.
  void StateChanged() override { EnableWindow(window_, control_.Enabled()); }
  LRESULT Notify(NMHDR* header) override {
    if (header->code != UDN_DELTAPOS) return 0;
    const auto* change = reinterpret_cast<NMUPDOWN*>(header);
    static_cast<TUpDown&>(control_).UserStep(change->iDelta > 0 ? +1 : -1);
    return 1;  // the control keeps no position of its own
  }
};

}  // namespace

std::unique_ptr<Peer> MakeWin32Peer(TControl& control, Win32Peer* parent) {
  const Placement at = parent ? parent->ChildPlacement() : Placement{};
  std::unique_ptr<Win32Peer> peer;
  switch (control.Kind()) {
    case ControlKind::Form: return MakeFormPeer(static_cast<TForm&>(control));
    case ControlKind::Label: peer = std::make_unique<LabelPeer>(control, at); break;
    case ControlKind::GroupBox: peer = std::make_unique<GroupBoxPeer>(control, at); break;
    case ControlKind::CheckBox: peer = std::make_unique<CheckBoxPeer>(static_cast<TCheckBox&>(control), at); break;
    case ControlKind::Edit: peer = std::make_unique<EditPeer>(static_cast<TEdit&>(control), at); break;
    case ControlKind::Memo: peer = std::make_unique<MemoPeer>(static_cast<TMemo&>(control), at); break;
    case ControlKind::PageControl:
      peer = std::make_unique<PageControlPeer>(static_cast<TPageControl&>(control), at);
      break;
    case ControlKind::TabSheet:
      peer = std::make_unique<TabSheetPeer>(control, static_cast<PageControlPeer&>(*parent));
      break;
    case ControlKind::Button: peer = std::make_unique<ButtonPeer>(static_cast<TButton&>(control), at); break;
    case ControlKind::SpeedButton:
      peer = std::make_unique<SpeedButtonPeer>(static_cast<TSpeedButton&>(control), at);
      break;
    case ControlKind::UpDown: peer = std::make_unique<UpDownPeer>(static_cast<TUpDown&>(control), at); break;
    case ControlKind::DrawGrid: return MakeGridPeer(control, at);
  }
  peer->StateChanged();
  return peer;
}

}  // namespace forms::win32
