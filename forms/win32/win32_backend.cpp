// The Win32 backend: the form's window and the containers' window procedure, the modal loop
// (IsDialogMessage gives Tab, Enter, Esc and the "&" accelerators), the question box owned by
// the foreground window, and the file-open dialog.
#include "forms/win32/win32_backend.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <string>

#include "forms/controls.h"
#include "forms/win32/win32_peer.h"
#include "platform/errors.h"
#include "platform/win32_error.h"
#include "platform/win32_message_flags.h"

namespace forms::win32 {

namespace {

// A fixed dialog frame around a client area of the form's size, centred on the screen; it owns
// the form's font.
class FormPeer : public Win32Peer {
 public:
  explicit FormPeer(TForm& form) : Win32Peer(form, MakeFormWindow(form), {}) {
    font_ = CreateFontA(-form.Font().PixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        form.Font().Name.c_str());
  }
  ~FormPeer() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    if (font_) DeleteObject(font_);
  }
  HFONT font() const { return font_; }
  Placement ChildPlacement() const override { return {window_, {0, 0}}; }
  void StateChanged() override {
    SetWindowTextA(window_, control_.Caption().c_str());
    EnableWindow(window_, TRUE);
    // A result ends the modal loop, which may be waiting for a message.
    if (static_cast<TForm&>(control_).ModalResult() != TModalResult::None) PostMessageA(window_, WM_NULL, 0, 0);
  }

 private:
  static HWND MakeFormWindow(TForm& form) {
    RegisterClasses();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, form.Bounds().Width, form.Bounds().Height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    HWND window = CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
      throw platform::Error("cannot make the window of " + form.Name() + ": " +
                            platform::Win32ErrorText(GetLastError()));
    return window;
  }

  HFONT font_ = nullptr;
};

TForm* FormOfWindow(HWND window) {
  auto* peer = Win32Peer::Of(GetAncestor(window, GA_ROOT));
  return peer ? static_cast<TForm*>(&peer->control()) : nullptr;
}

}  // namespace

std::unique_ptr<Peer> MakeFormPeer(TForm& form) {
  auto peer = std::make_unique<FormPeer>(form);
  peer->StateChanged();
  return peer;
}

HFONT FontOf(TControl& control) {
  TForm* form = control.Form();
  auto* peer = form ? dynamic_cast<FormPeer*>(form->peer()) : nullptr;
  return peer ? peer->font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) {
        if (auto* peer = Win32Peer::Of(reinterpret_cast<HWND>(lParam))) peer->Command(HIWORD(wParam));
        return 0;
      }
      // Enter and Esc, as IsDialogMessage reports them when no button has the focus.
      if (TForm* form = FormOfWindow(window)) {
        if (LOWORD(wParam) == IDOK) form->UserEnter();
        if (LOWORD(wParam) == IDCANCEL) form->UserEscape();
      }
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (auto* peer = Win32Peer::Of(header->hwndFrom)) return peer->Notify(header);
      return 0;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (auto* peer = Win32Peer::Of(item->hwndItem)) peer->DrawItem(*item);
      return TRUE;
    }
    case WM_CLOSE:
      if (TForm* form = FormOfWindow(window)) form->UserClose();
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX common{sizeof common, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSA container{};
  container.lpfnWndProc = ContainerProc;
  container.hInstance = GetModuleHandleA(nullptr);
  container.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  container.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  container.lpszClassName = kFormClass;
  RegisterClassA(&container);
  container.lpszClassName = kPageClass;
  RegisterClassA(&container);
  WNDCLASSA grid{};
  grid.style = CS_DBLCLKS;
  grid.lpfnWndProc = GridProc;
  grid.hInstance = GetModuleHandleA(nullptr);
  grid.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  grid.lpszClassName = kGridClass;
  RegisterClassA(&grid);
  registered = true;
}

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
