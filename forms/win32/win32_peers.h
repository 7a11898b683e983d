// Inside the Win32 backend: the peers of the controls. Each makes its window at the control's
// bounds in its parent's container, shows the control's state on StateChanged (without
// reporting it back) and reports the user's actions through the control's User* operations.
// One family of peers to a file: win32_static_peers.cpp (labels, group boxes),
// win32_button_peers.cpp (check boxes, push buttons, flat buttons), win32_edit_peers.cpp (edits,
// memos, up-downs), win32_page_peers.cpp (the page control and its pages) and win32_grid.cpp
// (the owner-drawn grid); win32_peers.cpp makes every control's peer and holds what the
// families share.
#pragma once

#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <memory>

#include "forms/control.h"
#include "forms/controls.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

// Makes the peer of `control` inside `parent` (nullptr for a form).
std::unique_ptr<Peer> MakeWin32Peer(TControl& control, Win32Peer* parent);

// The families' makers, which MakeWin32Peer calls; it shows each peer's state once made.
// win32_static_peers.cpp:
std::unique_ptr<Win32Peer> MakeLabelPeer(TControl& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeGroupBoxPeer(TControl& control, const Placement& placement);
// win32_button_peers.cpp:
std::unique_ptr<Win32Peer> MakeCheckBoxPeer(TCheckBox& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeButtonPeer(TButton& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeSpeedButtonPeer(TSpeedButton& control, const Placement& placement);
// win32_edit_peers.cpp:
std::unique_ptr<Win32Peer> MakeEditPeer(TEdit& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeMemoPeer(TMemo& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeUpDownPeer(TUpDown& control, const Placement& placement);
// win32_page_peers.cpp: a tab sheet's peer goes into its page control's (`pages`).
std::unique_ptr<Win32Peer> MakePageControlPeer(TPageControl& control, const Placement& placement);
std::unique_ptr<Win32Peer> MakeTabSheetPeer(TControl& control, Win32Peer& pages);

// Makes the peer of an owner-drawn grid (win32_grid.cpp), and shows its state.
std::unique_ptr<Peer> MakeGridPeer(TControl& control, const Placement& placement);

// What the families share (win32_peers.cpp).
// Makes a child window of `placement.container` for a control, with the next control id and
// the form's font. Throws platform::Error when Windows refuses.
HWND MakeChildWindow(TControl& control, const Placement& placement, DWORD exStyle, const char* className,
                     DWORD style);
// Puts `proc` in front of `window`'s own procedure, which is kept in a property of the window
// for CallReplaced.
void Subclass(HWND window, WNDPROC proc);
// Hands a message on to the procedure Subclass replaced, and puts that one back as the window
// goes.
LRESULT CallReplaced(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace forms::win32
