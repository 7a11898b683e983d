// The peers of what a person types into: single- and multi-line edits (the edit's key filter,
// the memo's Tab rule), and the up-down arrows attached to an edit.
#include "forms/win32/win32_peers.h"

#include <commctrl.h>

#include <string>

#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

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

std::unique_ptr<Win32Peer> MakeEditPeer(TEdit& control, const Placement& placement) {
  return std::make_unique<EditPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeMemoPeer(TMemo& control, const Placement& placement) {
  return std::make_unique<MemoPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeUpDownPeer(TUpDown& control, const Placement& placement) {
  return std::make_unique<UpDownPeer>(control, placement);
}

}  // namespace forms::win32
