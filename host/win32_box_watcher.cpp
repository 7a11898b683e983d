#include "host/win32_box_watcher.h"

#include <ostream>
#include <string>

#include "platform/errors.h"
#include "platform/win32_error.h"

namespace host {
namespace {

// The watcher of this thread; a hook procedure has no other way to its object.
thread_local Win32BoxWatcher* current = nullptr;

// The text control of a message box has this id on Windows and on Wine alike.
constexpr int kMessageTextId = 0xFFFF;

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

bool IsMessageBox(HWND window) {
  char className[16] = {};
  if (GetClassNameA(window, className, sizeof className) == 0) return false;
  return std::string(className) == "#32770" && GetDlgItem(window, kMessageTextId) != nullptr;
}

// The icon shown, by the system icon its static control holds.
platform::MessageIcon IconOf(HWND box) {
  HICON shownIcon = nullptr;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      shownIcon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
      break;
    }
  }
  if (shownIcon == nullptr) return platform::MessageIcon::None;
  struct Known {
    LPCSTR id;
    platform::MessageIcon icon;
  };
  for (const Known known : {Known{IDI_EXCLAMATION, platform::MessageIcon::Warning},
                            Known{IDI_QUESTION, platform::MessageIcon::Question},
                            Known{IDI_HAND, platform::MessageIcon::Error},
                            Known{IDI_ASTERISK, platform::MessageIcon::Information}})
    if (LoadIconA(nullptr, known.id) == shownIcon) return known.icon;
  return platform::MessageIcon::None;
}

void Click(HWND box, int id) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

}  // namespace

Win32BoxWatcher::Win32BoxWatcher(std::ostream& out, platform::MessageAnswer answer, bool autoAnswer)
    : out_(out), answer_(answer), autoAnswer_(autoAnswer) {
  hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
  if (hook_ == nullptr)
    throw platform::Error("cannot watch the package's message boxes: " + platform::Win32ErrorText(GetLastError()));
  current = this;
}

Win32BoxWatcher::~Win32BoxWatcher() {
  UnhookWindowsHookEx(hook_);
  current = nullptr;
}

LRESULT CALLBACK Win32BoxWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (current != nullptr && code == HCBT_ACTIVATE) current->Activated(reinterpret_cast<HWND>(wParam));
  // A handle may come back for a later box once this one is gone.
  if (current != nullptr && code == HCBT_DESTROYWND) current->seen_.erase(reinterpret_cast<HWND>(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Win32BoxWatcher::Activated(HWND window) {
  // A box becomes active again when something it opened closes; it is reported once.
  if (!IsMessageBox(window) || !seen_.insert(window).second) return;
  ShownBox box;
  box.caption = WindowText(window);
  box.text = WindowText(GetDlgItem(window, kMessageTextId));
  box.icon = IconOf(window);
  box.buttons = GetDlgItem(window, IDYES) ? platform::MessageButtons::YesNo : platform::MessageButtons::Ok;
  shown_.push_back(box);
  PrintBoxFrame(out_, box);
  if (!autoAnswer_) {
    out_ << "  +-- (answered on screen)\n" << std::flush;
    return;
  }
  platform::MessageAnswer answer = box.buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok : answer_;
  PrintBoxAnswer(out_, box, answer, "no console to ask");
  Click(window, answer == platform::MessageAnswer::Ok ? IDOK : answer == platform::MessageAnswer::Yes ? IDYES : IDNO);
}

}  // namespace host
