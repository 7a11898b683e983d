// Inside the Win32 backend: the peer base that ties a control to its window. Every native
// control is a child of its form or of a tab page; group boxes are frames drawn beside their
// children, which sit in the group box's container at the group box's offset. A container's
// window procedure (win32_form_window.cpp) hands each WM_COMMAND, WM_NOTIFY and WM_DRAWITEM to
// the peer of the control that sent it.
//
// Calls run one way: the backend (win32_backend.cpp) makes peers (win32_peers.h), the peers
// make their windows inside the form's window (win32_form_window.h); all of them build on this
// base, which calls none of them.
#pragma once

#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <optional>
#include <string>

#include "forms/control.h"

namespace forms::win32 {

// Where a control's window goes: the container window, and the origin of the control's
// parent's client area in it.
struct Placement {
  HWND container = nullptr;
  POINT origin{0, 0};
};

class Win32Peer : public Peer {
 public:
  // Takes `window` over (destroyed with the peer); `placement` is where it sits.
  Win32Peer(TControl& control, HWND window, Placement placement);
  ~Win32Peer() override;

  HWND window() const { return window_; }
  TControl& control() const { return control_; }
  // Where the children's windows go.
  virtual Placement ChildPlacement() const;

  // Shows the bounds (when they changed since last shown: an up-down's edit keeps the width
  // the up-down gave it) and the enabled state; derived peers add their own.
  void StateChanged() override;

  // Messages the control's window sent to its container.
  virtual void Command(int /*notification*/) {}
  virtual LRESULT Notify(NMHDR* /*header*/) { return 0; }
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}

  // The peer whose window is `window`, if any.
  static Win32Peer* Of(HWND window);

 protected:
  TControl& control_;
  HWND window_;
  Placement placement_;

 private:
  std::optional<TBounds> shownBounds_;
};

// Bytes of the ANSI code page, as the "A" calls take them.
std::string WindowText(HWND window);

// Makes the window of `control` with CreateWindowExA. When Windows refuses, throws
// platform::Error with the control's name and Windows' reason; a top-level window (`parent`
// nullptr) refused without a reason, as Wine refuses every window when it has no display,
// throws forms::NoDisplayError.
HWND CreateControlWindow(const TControl& control, DWORD exStyle, const char* className, const char* title,
                         DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu);

}  // namespace forms::win32
