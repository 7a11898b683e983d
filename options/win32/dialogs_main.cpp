// qh-dialogs: shows the options dialog or the exception entry dialog with the Win32 backend, as
// another package would (create, show modally, free), and tells on standard output where the
// window is once it is active (the foreground window, holding the keyboard focus) and how it
// was closed, for the Wine test that drives it with keys and takes pictures of it.
//
// Usage: qh-dialogs options OPTIONFILE [PAGE [COUNT]] | qh-dialogs remove OPTIONFILE |
//        qh-dialogs entry TYPE
//   options: loads OPTIONFILE into the option set, shows the options dialog on page PAGE (0-3);
//            with COUNT, puts it into "Number of errors to save:" once the dialog is up.
//            Prints "tab N X Y", the screen point at the middle of each page's tab, and, after
//            the dialog closed, the result and the committed count, then the page it was on and
//            the committed "Send E-mail".
//   remove:  loads OPTIONFILE, shows the options dialog with the second ignored exception
//            selected and clicks Remove: the window told is the question box. Once it is
//            answered, clicks OK and prints how many exception types were committed.
//   entry:   shows the entry dialog with TYPE in its type field; prints "button NAME X Y W H",
//            the screen rectangle of OK and of Cancel, then "focus NAME" each time the keyboard
//            focus goes to another control, and the result.
//   child:   loads OPTIONFILE, shows the options dialog on the page of OPENER (Add, Sub or Exceptions
//            on the first page, Add2 on the DLL page; with Sub the second ignored exception is
//            selected) and prints "opener X Y", the screen point at the middle of OPENER (of the
//            first entry's row in the grid), for the test's mouse. Once a child window of the dialog (entry dialog, file dialog,
//            question) is open it prints "child TITLE"; once the dialog is active again after it,
//            "focus after NAME": the control that holds the keyboard focus ("none" when no
//            control of the dialog does).
// Exit status: 0 shown and closed, 2 usage, 3 an error.
#include <windows.h>
#include <commctrl.h>
#undef DrawText  // TCanvas::DrawText keeps its name; the Win32 call is ::DrawTextA

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "forms/win32/win32_peer.h"
#include "options/message_form.h"
#include "options/options_form.h"
#include "options/qh_messages.h"
#include "options/qh_option.h"

namespace {

std::function<void()> onceShown;
HWND optionsWindow = nullptr;

// Runs once the modal loop is going.
void CALLBACK Shown(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (onceShown) onceShown();
}

void TellRect(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  std::printf("window %ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  std::fflush(stdout);
}

HWND WindowOf(forms::TForm& form) { return static_cast<forms::win32::Win32Peer*>(form.peer())->window(); }

// True once `window` is the foreground window and it or one of its controls has the keyboard
// focus: where Wine sends the keys pressed on the X server from then on. Wine may leave the X
// focus on the window that was active before, so only the program can tell this.
bool Active(HWND window) {
  const HWND focus = GetFocus();
  return GetForegroundWindow() == window && (focus == window || IsChild(window, focus));
}

HWND toldWindow = nullptr;

void CALLBACK TellOnceActive(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!Active(toldWindow)) return;  // the timer comes again
  KillTimer(nullptr, timer);
  TellRect(toldWindow);
}

// Tells the form's rectangle once it is active.
void TellWindow(forms::TForm& form) {
  toldWindow = WindowOf(form);
  SetTimer(nullptr, 0, 50, TellOnceActive);
}

// Runs inside the question box's own loop: once the box is active, tells whether the options
// dialog owns it and its rectangle.
void CALLBACK QuestionShown(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowA("#32770", "Warning.");
  if (box == nullptr || !IsWindowVisible(box) || !Active(box)) return;  // not yet: the timer comes again
  KillTimer(nullptr, timer);
  std::printf("question owned by the dialog: %s\n", GetWindow(box, GW_OWNER) == optionsWindow ? "yes" : "no");
  TellRect(box);
}

const char* ResultName(forms::TModalResult result) {
  return result == forms::TModalResult::OK ? "OK" : result == forms::TModalResult::Cancel ? "Cancel" : "None";
}

int ShowOptions(const std::string& file, int page, const char* count) {
  options::LoadLogOptions(file);
  options::TOptionsForm dialog(nullptr, nullptr);
  onceShown = [&] {
    dialog.Big->SetActivePageIndex(page);
    if (count) dialog.ErrorsNumber->SetText(count);
    // Where each page's tab is on the screen, for the test's mouse.
    const HWND tabs = static_cast<forms::win32::Win32Peer*>(dialog.Big->peer())->window();
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
      RECT tab;
      TabCtrl_GetItemRect(tabs, i, &tab);
      MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&tab), 2);
      std::printf("tab %d %ld %ld\n", i, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    }
    TellWindow(dialog);
  };
  SetTimer(nullptr, 0, 200, Shown);
  const forms::TModalResult result = dialog.ShowModal();
  std::printf("result %s; committed Errors Number %d\n", ResultName(result), options::LErrorsNumber);
  std::printf("page %d\n", dialog.Big->ActivePageIndex());
  std::printf("send e-mail %d\n", options::SendEmail ? 1 : 0);
  return 0;
}

int RemoveWithQuestion(const std::string& file) {
  options::LoadLogOptions(file);
  options::TOptionsForm dialog(nullptr, nullptr);
  onceShown = [&] {
    optionsWindow = WindowOf(dialog);
    dialog.Exceptions->UserSelectRow(2);
    SetTimer(nullptr, 0, 100, QuestionShown);
    dialog.SubClick(dialog.Sub);
    dialog.OK->UserClick();
  };
  SetTimer(nullptr, 0, 200, Shown);
  const forms::TModalResult result = dialog.ShowModal();
  std::printf("result %s; committed exception types %d\n", ResultName(result), options::RealTypeString->Count());
  return 0;
}

forms::TControl* ControlOf(forms::TControl& control, HWND window) {
  if (control.peer() && static_cast<forms::win32::Win32Peer*>(control.peer())->window() == window) return &control;
  for (const auto& child : control.Controls())
    if (forms::TControl* found = ControlOf(*child, window)) return found;
  return nullptr;
}

options::TOptionsForm* watchedDialog = nullptr;
enum class Watch { DialogActive, ChildActive, DialogAgain } watch = Watch::DialogActive;

// Inside whichever modal loop runs (the dialog's, the entry dialog's, the question's, the file
// dialog's): waits for the dialog to be active, then for another window, the child, then for
// the dialog again.
void CALLBACK WatchChild(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND foreground = GetForegroundWindow();
  if (watch == Watch::DialogActive) {
    if (Active(optionsWindow)) watch = Watch::ChildActive;
    return;
  }
  if (watch == Watch::ChildActive) {
    if (foreground == nullptr || foreground == optionsWindow || !IsWindowVisible(foreground)) return;
    char title[256] = {};
    GetWindowTextA(foreground, title, sizeof title);
    std::printf("child %s\n", title);
    std::fflush(stdout);
    watch = Watch::DialogAgain;
    return;
  }
  if (!Active(optionsWindow)) return;
  KillTimer(nullptr, timer);
  const forms::TControl* focus = ControlOf(*watchedDialog, GetFocus());
  std::printf("focus after %s\n", focus ? focus->Name().c_str() : "none");
  std::fflush(stdout);
}

int ShowChild(const std::string& file, const std::string& opener) {
  options::LoadLogOptions(file);
  options::TOptionsForm dialog(nullptr, nullptr);
  forms::TControl* control = dialog.FindControl(opener);
  if (!control || !(opener == "Add" || opener == "Sub" || opener == "Add2" || opener == "Exceptions"))
    throw std::runtime_error("no opener named " + opener);
  watchedDialog = &dialog;
  onceShown = [&] {
    optionsWindow = WindowOf(dialog);
    dialog.Big->SetActivePageIndex(opener == "Add2" ? 1 : 0);
    if (opener == "Sub" || opener == "Exceptions") dialog.Exceptions->UserSelectRow(2);
    RECT place;
    GetWindowRect(static_cast<forms::win32::Win32Peer*>(control->peer())->window(), &place);
    if (control == dialog.Exceptions)  // in the first entry's row, under the titles' row
      std::printf("opener %ld %ld\n", place.left + 40, place.top + dialog.Exceptions->DefaultRowHeight() * 3 / 2 + 2);
    else
      std::printf("opener %ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
    TellWindow(dialog);
    SetTimer(nullptr, 0, 50, WatchChild);
  };
  SetTimer(nullptr, 0, 200, Shown);
  const forms::TModalResult result = dialog.ShowModal();
  std::printf("result %s\n", ResultName(result));
  return 0;
}

forms::TForm* focusWatched = nullptr;
HWND focusTold = nullptr;

// Prints "focus NAME" each time the keyboard focus goes to another control of the watched form.
void CALLBACK WatchFocus(HWND, UINT, UINT_PTR, DWORD) {
  const HWND focus = GetFocus();
  if (focus == focusTold) return;
  focusTold = focus;
  if (const forms::TControl* control = ControlOf(*focusWatched, focus)) {
    std::printf("focus %s\n", control->Name().c_str());
    std::fflush(stdout);
  }
}

int ShowEntry(const std::string& type) {
  options::TMessageForm entry;
  entry.ExceptionType->SetText(type);
  onceShown = [&] {
    for (forms::TButton* button : {entry.OK, entry.Cancel}) {
      RECT place;
      GetWindowRect(static_cast<forms::win32::Win32Peer*>(button->peer())->window(), &place);
      std::printf("button %s %ld %ld %ld %ld\n", button->Name().c_str(), place.left, place.top,
                  place.right - place.left, place.bottom - place.top);
    }
    focusWatched = &entry;
    SetTimer(nullptr, 0, 50, WatchFocus);
    TellWindow(entry);
  };
  SetTimer(nullptr, 0, 200, Shown);
  const forms::TModalResult result = entry.ShowModal();
  std::printf("result %s; type %s\n", ResultName(result), entry.ExceptionType->Text().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (!((what == "options" && argc >= 3 && argc <= 5) || ((what == "entry" || what == "remove") && argc == 3) ||
        (what == "child" && argc == 4))) {
    std::fprintf(stderr,
                 "usage: qh-dialogs options OPTIONFILE [PAGE [COUNT]] | qh-dialogs remove OPTIONFILE | "
                 "qh-dialogs entry TYPE | qh-dialogs child OPTIONFILE OPENER\n");
    return 2;
  }
  // No backend installed: the Windows builds' default, the Win32 one, shows the dialogs.
  options::QhMessagesStartup();
  options::QhOptionStartup();
  int status = 3;
  try {
    if (what == "options") status = ShowOptions(argv[2], argc > 3 ? std::atoi(argv[3]) : 0, argc > 4 ? argv[4] : nullptr);
    else if (what == "remove") status = RemoveWithQuestion(argv[2]);
    else if (what == "child") status = ShowChild(argv[2], argv[3]);
    else status = ShowEntry(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qh-dialogs: %s\n", e.what());
  }
  options::QhOptionShutdown();
  options::QhMessagesShutdown();
  return status;
}
