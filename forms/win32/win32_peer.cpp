/*
 * Ties a control to its native window. CreateControlWindow makes the window, the base constructor
 * stores the peer's address in a window property, and Of reads that property to get from a window
 * handle back to its peer. StateChanged carries the control's bounds and enabled state to the
 * window, and the destructor ends both the link and the window.
 */
#include "forms/win32/win32_peer.h"

#include "platform/errors.h"
#include "platform/win32_error.h"

namespace forms::win32 {

namespace {

constexpr const char* kPeerProperty = "QuillhookPeer";

}  // namespace

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // GetWindowTextA ends its copy with a null, hence the extra byte. The text is then cut to the
  // bytes really copied, because the length reported beforehand can be larger.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

HWND CreateControlWindow(const TControl& control, DWORD exStyle, const char* className, const char* title,
                         DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu) {
  // A failure that sets no error code would otherwise show whatever code an earlier call left.
  SetLastError(ERROR_SUCCESS);
  HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                                GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) return window;
  const DWORD code = GetLastError();
  if (code == ERROR_SUCCESS && parent == nullptr)
    throw NoDisplayError("Windows made no window for " + control.Name() + " and gave no reason");
  throw platform::Error("cannot make the window of " + control.Name() + ": " +
                        (code == ERROR_SUCCESS ? std::string("Windows gave no reason") : platform::Win32ErrorText(code)));
}

Win32Peer::Win32Peer(TControl& control, HWND window, Placement placement)
    : control_(control), window_(window), placement_(placement) {
  SetPropA(window_, kPeerProperty, this);
}

Win32Peer::~Win32Peer() {
  // Windows destroys child windows along with their parent, so this one may already be gone. The
  // property goes first, so that Of no longer finds this half-destroyed peer while DestroyWindow
  // sends its messages.
  if (window_ && IsWindow(window_)) {
    RemovePropA(window_, kPeerProperty);
    DestroyWindow(window_);
  }
}

Win32Peer* Win32Peer::Of(HWND window) { return static_cast<Win32Peer*>(GetPropA(window, kPeerProperty)); }

Placement Win32Peer::ChildPlacement() const { return placement_; }

void Win32Peer::StateChanged() {
  const TBounds& b = control_.Bounds();
  const bool moved = !shownBounds_ || shownBounds_->Left != b.Left || shownBounds_->Top != b.Top ||
                     shownBounds_->Width != b.Width || shownBounds_->Height != b.Height;
  shownBounds_ = b;
  // Tab sheets are left out because their page control sizes them to its display area.
  if (moved && control_.Kind() != ControlKind::Form && control_.Kind() != ControlKind::TabSheet)
    SetWindowPos(window_, nullptr, placement_.origin.x + b.Left, placement_.origin.y + b.Top, b.Width, b.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  EnableWindow(window_, control_.Enabled());
}

}  // namespace forms::win32
