// The peers of what a person clicks: check boxes, push buttons (with the default button's look)
// and flat buttons (owner-drawn, taking no focus from a click).
#include "forms/win32/win32_peers.h"

#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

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

}  // namespace

std::unique_ptr<Win32Peer> MakeCheckBoxPeer(TCheckBox& control, const Placement& placement) {
  return std::make_unique<CheckBoxPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeButtonPeer(TButton& control, const Placement& placement) {
  return std::make_unique<ButtonPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeSpeedButtonPeer(TSpeedButton& control, const Placement& placement) {
  return std::make_unique<SpeedButtonPeer>(control, placement);
}

}  // namespace forms::win32
