#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

constexpr const char* kPeerProperty = "QuillhookPeer";

}  // namespace

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

Win32Peer::Win32Peer(TControl& control, HWND window, Placement placement)
    : control_(control), window_(window), placement_(placement) {
  SetPropA(window_, kPeerProperty, this);
}

Win32Peer::~Win32Peer() {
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
  if (moved && control_.Kind() != ControlKind::Form && control_.Kind() != ControlKind::TabSheet)
    SetWindowPos(window_, nullptr, placement_.origin.x + b.Left, placement_.origin.y + b.Top, b.Width, b.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  EnableWindow(window_, control_.Enabled());
}

}  // namespace forms::win32
