// The form's window and the containers' window procedure.
#include "forms/win32/win32_form_window.h"

#include <commctrl.h>

#include "forms/controls.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

// Gives a form its top-level window and runs the window procedure that form and tab pages share.
// Children send their notifications to the container they sit on, which finds the sender's peer by
// window handle and lets it act; Enter, Esc and the close box go to the form at the root instead.
// The window classes are registered before a form window is created, and the form's peer holds the
// font that FontOf hands to the form's controls.
constexpr const char* kFormClass = "QuillhookForm";

// A fixed dialog frame around a client area of the form's size, centred on the screen; it owns
// the form's font.
class FormPeer : public Win32Peer {
 public:
  explicit FormPeer(TForm& form) : Win32Peer(form, MakeFormWindow(form), {}) {
    // A negative height asks for the height of the characters themselves; a positive one would
    // count the cell with its internal leading and give smaller text.
    font_ = CreateFontA(-form.Font().PixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        form.Font().Name.c_str());
  }
  // The window goes first and takes its child windows with it, so none of them still holds the
  // font when it is deleted.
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
    RegisterContainerClasses();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // The form's size is that of its client area, so the frame is grown around it: the edges move
    // outwards from 0, left and top below zero, and the differences give the outer size.
    RECT frame{0, 0, form.Bounds().Width, form.Bounds().Height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return CreateControlWindow(form, exStyle, kFormClass, form.Caption().c_str(), style, CW_USEDEFAULT,
                               CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr);
  }

  HFONT font_ = nullptr;
};

TForm* FormOfWindow(HWND window) {
  // Climbs to the root window first, so Enter or Esc arriving at a tab page still finds the form.
  auto* peer = Win32Peer::Of(GetAncestor(window, GA_ROOT));
  return peer ? static_cast<TForm*>(&peer->control()) : nullptr;
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A control's notification carries its window handle in lParam; zero means the command came
      // from no control.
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
      // Returning without DefWindowProc keeps the window from being destroyed here; the form
      // decides what closing means.
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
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

void RegisterContainerClasses() {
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
  registered = true;
}

}  // namespace forms::win32
