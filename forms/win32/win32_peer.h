// Inside the Win32 backend: the peer base that ties a control to its window, and the window
// classes of the containers (forms and tab pages) and the grid. Every native control is a child
// of its form or of a tab page; group boxes are frames drawn beside their children, which sit in
// the group box's container at the group box's offset. A container's window procedure hands
// each WM_COMMAND, WM_NOTIFY and WM_DRAWITEM to the peer of the control that sent it.
#pragma once

#include <windows.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <memory>
#include <string>
#include <string_view>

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

  // Shows the bounds and enabled state; derived peers add their own.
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
};

// Makes a child window of `placement.container` for a control, with the next control id and
// the form's font. Throws platform::Error when Windows refuses.
HWND MakeChildWindow(TControl& control, const Placement& placement, DWORD exStyle, const char* className,
                     DWORD style);

// The window classes; registered once per process.
inline constexpr const char* kFormClass = "QuillhookForm";
inline constexpr const char* kPageClass = "QuillhookPage";
inline constexpr const char* kGridClass = "QuillhookGrid";
void RegisterClasses();
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the peer of `control` inside `parent` (nullptr for a form).
std::unique_ptr<Peer> MakeWin32Peer(TControl& control, Win32Peer* parent);
std::unique_ptr<Peer> MakeGridPeer(TControl& control, const Placement& placement);
std::unique_ptr<Peer> MakeFormPeer(TForm& form);

// The font of the form that `control` sits on ("MS Sans Serif" at the form's pixel height).
HFONT FontOf(TControl& control);

// Bytes of the ANSI code page, as the "A" calls take them.
std::string WindowText(HWND window);

}  // namespace forms::win32
