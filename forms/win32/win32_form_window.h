// Inside the Win32 backend: the form's window and the containers that hold the controls' windows
// (the form and each tab page). A container's window procedure hands the messages its children
// send (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM) to their peers, and Enter, Esc and the close box to
// the form. It calls the peers only through the Win32Peer base.
#pragma once

#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <memory>

#include "forms/control.h"

namespace forms::win32 {

// Makes the peer of `form`: a fixed dialog frame around a client area of the form's size, which
// owns the form's font ("MS Sans Serif" at the form's pixel height).
std::unique_ptr<Peer> MakeFormPeer(TForm& form);

// The font of the form that `control` sits on; the system's dialog font before the form has a
// window.
HFONT FontOf(TControl& control);

// The window class of a tab page: a container like the form. Registered once per process with
// RegisterContainerClasses, which making a form does.
inline constexpr const char* kPageClass = "QuillhookPage";
void RegisterContainerClasses();

}  // namespace forms::win32
