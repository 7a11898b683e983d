// The Win32 backend: the peers' factory, the modal loop (the page keys go to the form, Tab
// walks the tab stops here so that the page tabs are one, IsDialogMessage gives Enter, Esc and
// the "&" accelerators, and the form is told where the focus is), the question box owned by the foreground window, and the file-open
// dialog. The focus goes back to the control that had it after each of them closes, as it does
// in Windows' own dialogs.
#include "forms/win32/win32_backend.h"

#include <windows.h>
#include <commdlg.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/win32/win32_peer.h"
#include "forms/win32/win32_peers.h"
#include "platform/message_box/win32_message_flags.h"

namespace forms::win32 {

namespace {

// "Description|pattern|..." as the dialog's filter: pairs of zero-terminated texts, closed by
// an empty one.
std::string FilterPairs(const std::string& filter) {
  std::string pairs = filter;
  for (char& c : pairs)
    if (c == '|') c = '\0';
  pairs += std::string(2, '\0');
  return pairs;
}

// The control layer's name of a key with the modifiers now held.
KeyStroke StrokeOf(WPARAM key) {
  KeyStroke stroke;
  stroke.ctrl = GetKeyState(VK_CONTROL) < 0;
  stroke.shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_TAB: stroke.key = KeyName::Tab; break;
    case VK_NEXT: stroke.key = KeyName::PageDown; break;
    case VK_PRIOR: stroke.key = KeyName::PageUp; break;
    default: stroke.key = KeyName::Other;
  }
  return stroke;
}

// The tab stops below `parent` in tab order (creation order): a visible, enabled WS_TABSTOP
// window is one; a WS_EX_CONTROLPARENT window is stepped into after it, so a tab control that
// holds its pages is a stop and then its shown page's controls follow.
void CollectTabStops(HWND parent, std::vector<HWND>& stops) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    if (style & WS_TABSTOP) stops.push_back(child);
    if (GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) CollectTabStops(child, stops);
  }
}

// Tab or Shift+Tab in `form` while `focus` has the focus, as IsDialogMessage moves it in a
// window that is no dialog (the next stop; an edit's text selected), over our own stops.
void StepFocus(HWND form, HWND focus, bool backwards) {
  std::vector<HWND> stops;
  CollectTabStops(form, stops);
  if (stops.empty()) return;
  std::size_t at = stops.size();
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == focus || IsChild(stops[i], focus)) at = i;
  const std::size_t count = stops.size();
  const std::size_t next = at == count ? (backwards ? count - 1 : 0)
                                       : (backwards ? (at + count - 1) % count : (at + 1) % count);
  HWND target = stops[next];
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(target, EM_SETSEL, 0, -1);
  SetFocus(target);
}

// Whether the modal loop takes `message` for the form: a page key, or a Tab the focused control
// does not want for itself.
bool FormKey(TForm& form, HWND window, MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window && !IsChild(window, message.hwnd)) return false;
  const KeyStroke stroke = StrokeOf(message.wParam);
  if (const auto step = PageStepOfKey(stroke)) return form.UserPageKey(*step);
  if (stroke.key != KeyName::Tab || stroke.ctrl) return false;
  const LRESULT wants = SendMessageA(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  if (wants & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) return false;
  StepFocus(window, GetFocus(), stroke.shift);
  return true;
}

// Tells `form` where the keyboard focus is, when it has moved into another of the form's
// windows since `told`: the control whose window holds it (a grid's, a tab page's ...), or none.
// The focus is looked at as the modal loop runs, since a control's window tells its parent
// nothing when it takes the focus.
void TellFocus(TForm& form, HWND window, HWND& told) {
  const HWND focus = GetFocus();
  if (focus == told || (focus != window && !IsChild(window, focus))) return;
  told = focus;
  TControl* control = nullptr;
  for (HWND at = focus; at && at != window && !control; at = GetParent(at))
    if (Win32Peer* peer = Win32Peer::Of(at)) control = &peer->control();
  form.UserFocus(control);
}

// Gives the focus back to the control that had it before a child window (a form, a question,
// the file dialog) took it, once that window has closed.
class FocusKeeper {
 public:
  FocusKeeper() : active_(GetActiveWindow()), focus_(GetFocus()) {}
  ~FocusKeeper() {
    if (active_ && IsWindow(active_) && IsWindowVisible(active_)) SetActiveWindow(active_);
    if (focus_ && IsWindow(focus_) && IsWindowVisible(focus_)) SetFocus(focus_);
  }
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  HWND active_;
  HWND focus_;
};

class Win32Backend : public Backend {
 public:
  std::unique_ptr<Peer> CreatePeer(TControl& control, Peer* parent) override {
    return MakeWin32Peer(control, static_cast<Win32Peer*>(parent));
  }

  TModalResult RunModal(TForm& form) override {
    const FocusKeeper keeper;
    auto* peer = static_cast<Win32Peer*>(form.peer());
    HWND window = peer->window();
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    // The first tab stop in creation order, as the component library focuses it: the page
    // tabs when the pages come first.
    std::vector<HWND> stops;
    CollectTabStops(window, stops);
    if (!stops.empty()) SetFocus(stops.front());
    MSG message;
    HWND toldFocus = nullptr;
    while (form.ModalResult() == TModalResult::None && IsWindow(window)) {
      const BOOL got = GetMessageA(&message, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      // Before each message, so that Enter goes by where the focus is now (a child window that
      // closed may have put it back), and after, so that the default button's look follows Tab.
      TellFocus(form, window, toldFocus);
      if (!FormKey(form, window, message) && !IsDialogMessageA(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      TellFocus(form, window, toldFocus);
    }
    ShowWindow(window, SW_HIDE);
    return form.ModalResult();
  }

  platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, platform::MessageIcon icon,
                                         platform::MessageButtons buttons, DefaultButton defaultButton) override {
    const FocusKeeper keeper;
    const std::string textZ(text), captionZ(caption);
    UINT flags = platform::Win32MessageBoxFlags(icon, buttons);
    if (defaultButton == DefaultButton::Second) flags |= MB_DEFBUTTON2;
    const int result = MessageBoxA(GetForegroundWindow(), textZ.c_str(), captionZ.c_str(), flags);
    return platform::Win32MessageBoxAnswer(result, buttons);
  }

  bool ExecuteOpenDialog(TOpenDialog& dialog) override {
    const FocusKeeper keeper;
    const std::string filter = FilterPairs(dialog.Filter);
    char file[MAX_PATH * 4] = {};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = GetForegroundWindow();
    open.lpstrFilter = filter.c_str();
    open.nFilterIndex = 1;
    open.lpstrFile = file;
    open.nMaxFile = sizeof file;
    open.lpstrTitle = dialog.Title.c_str();
    open.lpstrDefExt = dialog.DefaultExt.empty() ? nullptr : dialog.DefaultExt.c_str();
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&open)) return false;
    dialog.FileName = file;
    return true;
  }

  void ShowException(std::string_view message) override {
    ShowMessageBox(message, "Error", platform::MessageIcon::Error, platform::MessageButtons::Ok, DefaultButton::First);
  }
};

}  // namespace

std::unique_ptr<Backend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }

}  // namespace forms::win32
