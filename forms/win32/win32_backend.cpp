// The Win32 backend: the peers' factory, the modal loop (IsDialogMessage gives Tab, Enter, Esc
// and the "&" accelerators), the question box owned by the foreground window, and the file-open
// dialog.
#include "forms/win32/win32_backend.h"

#include <windows.h>
#include <commdlg.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <string>

#include "forms/controls.h"
#include "forms/win32/win32_peer.h"
#include "forms/win32/win32_peers.h"
#include "platform/win32_message_flags.h"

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

class Win32Backend : public Backend {
 public:
  std::unique_ptr<Peer> CreatePeer(TControl& control, Peer* parent) override {
    return MakeWin32Peer(control, static_cast<Win32Peer*>(parent));
  }

  TModalResult RunModal(TForm& form) override {
    auto* peer = static_cast<Win32Peer*>(form.peer());
    HWND window = peer->window();
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) SetFocus(first);
    MSG message;
    while (form.ModalResult() == TModalResult::None && IsWindow(window)) {
      const BOOL got = GetMessageA(&message, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (!IsDialogMessageA(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    ShowWindow(window, SW_HIDE);
    return form.ModalResult();
  }

  platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, platform::MessageIcon icon,
                                         platform::MessageButtons buttons, DefaultButton defaultButton) override {
    const std::string textZ(text), captionZ(caption);
    UINT flags = platform::Win32MessageBoxFlags(icon, buttons);
    if (defaultButton == DefaultButton::Second) flags |= MB_DEFBUTTON2;
    const int result = MessageBoxA(GetForegroundWindow(), textZ.c_str(), captionZ.c_str(), flags);
    return platform::Win32MessageBoxAnswer(result, buttons);
  }

  bool ExecuteOpenDialog(TOpenDialog& dialog) override {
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
