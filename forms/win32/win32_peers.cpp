// The one factory of every control's peer, and what the families of peers share: their child
// windows and the subclassing of a native control's window.
#include "forms/win32/win32_peers.h"

#include "forms/controls.h"
#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

constexpr const char* kOldProcProperty = "QuillhookOldProc";

// Control ids start above IDOK and IDCANCEL, which stand for Enter and Esc.
int nextControlId = 1000;

}  // namespace

void Subclass(HWND window, WNDPROC proc) {
  // The old procedure is stored before the new one is installed, since CallReplaced looks it up
  // from the first message on. There is one property to a window, so a window can be subclassed
  // this way just once.
  SetPropA(window, kOldProcProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_WNDPROC)));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT CallReplaced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto oldProc = reinterpret_cast<WNDPROC>(GetPropA(window, kOldProcProperty));
  // WM_NCDESTROY is the last message a window gets, so the property is removed here. oldProc was
  // read beforehand, which lets this message still reach the replaced procedure below.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
    RemovePropA(window, kOldProcProperty);
  }
  return CallWindowProcA(oldProc, window, message, wParam, lParam);
}

HWND MakeChildWindow(TControl& control, const Placement& placement, DWORD exStyle, const char* className,
                     DWORD style) {
  const TBounds& b = control.Bounds();
  // Bounds are relative to the control's parent, and the origin shifts them into the container: a
  // control at Left 10 in a group box at Left 100 of the form lands at x 110. For a child window
  // the menu argument carries the control id, so the first one made gets 1000.
  HWND window = CreateControlWindow(control, exStyle, className, control.Caption().c_str(),
                                    WS_CHILD | WS_VISIBLE | style, placement.origin.x + b.Left,
                                    placement.origin.y + b.Top, b.Width, b.Height, placement.container,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)));
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), FALSE);
  return window;
}

std::unique_ptr<Peer> MakeWin32Peer(TControl& control, Win32Peer* parent) {
  const Placement at = parent ? parent->ChildPlacement() : Placement{};
  std::unique_ptr<Win32Peer> peer;
  // Forms and grids return from inside the switch and so miss the shared StateChanged call at the
  // end.
  switch (control.Kind()) {
    case ControlKind::Form: return MakeFormPeer(static_cast<TForm&>(control));
    case ControlKind::Label: peer = MakeLabelPeer(control, at); break;
    case ControlKind::GroupBox: peer = MakeGroupBoxPeer(control, at); break;
    case ControlKind::CheckBox: peer = MakeCheckBoxPeer(static_cast<TCheckBox&>(control), at); break;
    case ControlKind::Edit: peer = MakeEditPeer(static_cast<TEdit&>(control), at); break;
    case ControlKind::Memo: peer = MakeMemoPeer(static_cast<TMemo&>(control), at); break;
    case ControlKind::PageControl: peer = MakePageControlPeer(static_cast<TPageControl&>(control), at); break;
    // The parent must exist and be the page control's peer, because MakeTabSheetPeer casts it to
    // PageControlPeer without a check.
    case ControlKind::TabSheet: peer = MakeTabSheetPeer(control, *parent); break;
    case ControlKind::Button: peer = MakeButtonPeer(static_cast<TButton&>(control), at); break;
    case ControlKind::SpeedButton: peer = MakeSpeedButtonPeer(static_cast<TSpeedButton&>(control), at); break;
    case ControlKind::UpDown: peer = MakeUpDownPeer(static_cast<TUpDown&>(control), at); break;
    case ControlKind::DrawGrid: return MakeGridPeer(control, at);
  }
  // Called once the peer is fully built, so that the derived class's override runs; from the base
  // constructor the call would reach only Win32Peer's own version.
  peer->StateChanged();
  return peer;
}

}  // namespace forms::win32
