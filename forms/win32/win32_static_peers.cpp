// The peers of the controls that show a text or a frame and take no input: labels and group
// boxes.
#include "forms/win32/win32_peers.h"

#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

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

}  // namespace

std::unique_ptr<Win32Peer> MakeLabelPeer(TControl& control, const Placement& placement) {
  return std::make_unique<LabelPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeGroupBoxPeer(TControl& control, const Placement& placement) {
  return std::make_unique<GroupBoxPeer>(control, placement);
}

}  // namespace forms::win32
