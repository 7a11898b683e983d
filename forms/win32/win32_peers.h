// Inside the Win32 backend: the peers of the controls. Each makes its window at the control's
// bounds in its parent's container, shows the control's state on StateChanged (without
// reporting it back) and reports the user's actions through the control's User* operations.
#pragma once

#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <memory>

#include "forms/control.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

// Makes the peer of `control` inside `parent` (nullptr for a form).
std::unique_ptr<Peer> MakeWin32Peer(TControl& control, Win32Peer* parent);

// Makes the peer of an owner-drawn grid (win32_grid.cpp).
std::unique_ptr<Peer> MakeGridPeer(TControl& control, const Placement& placement);

// Makes a child window of `placement.container` for a control, with the next control id and
// the form's font. Throws platform::Error when Windows refuses.
HWND MakeChildWindow(TControl& control, const Placement& placement, DWORD exStyle, const char* className,
                     DWORD style);

}  // namespace forms::win32
