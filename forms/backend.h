// What a toolkit implements to give the control layer real windows. The controls (controls.h)
// hold every piece of state and run every event handler; a backend only shows that state and
// reports what the user does. See forms/README.md for how a backend plugs in.
#pragma once

#include "forms/export.h"

#include <memory>
#include <string>
#include <string_view>

#include "forms/types.h"
#include "platform/errors.h"
#include "platform/message_box/message_box.h"

namespace forms {

class TCanvas;
class TControl;
class TForm;
class TOpenDialog;

// The toolkit's object for one control (a widget, a window handle). Created by the backend when
// a form is first shown, destroyed with the control, children before their parent.
class QH_FORMS_API Peer {
 public:
  virtual ~Peer() = default;
  // The program changed the control's state (caption, enabled, checked, text, row count, the
  // selected row, position, a form's modal result ...): show it. Never reports back as a user
  // action.
  virtual void StateChanged() = 0;
  // Paint again (owner-drawn grids call their draw handler for each visible cell).
  virtual void Invalidate() {}
};

// No window can be shown: there is no display to show it on (no X server or Wayland
// compositor to reach, no desktop). The message is "no display to show the dialog on (REASON)".
class QH_FORMS_API NoDisplayError : public platform::Error {
 public:
  explicit NoDisplayError(std::string reason);
  // Why, in a few words ("DISPLAY is not set").
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Which button of a question is the default (Enter).
enum class DefaultButton { First, Second };

class QH_FORMS_API Backend {
 public:
  virtual ~Backend() = default;

  // Makes the peer of `control`, whose parent's peer is `parent` (nullptr for a form). The
  // peer reads the control's state (bounds, caption, font, ...) when it is made. Throws
  // NoDisplayError when there is no display to show a window on.
  virtual std::unique_ptr<Peer> CreatePeer(TControl& control, Peer* parent) = 0;

  // Shows `form` (its peers exist) modally and processes user input until form.ModalResult()
  // is no longer None; returns that result. Closing the window counts as Cancel
  // (TForm::UserClose).
  virtual TModalResult RunModal(TForm& form) = 0;

  // A modal message box owned by the foreground window.
  virtual platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                                 platform::MessageIcon icon,
                                                 platform::MessageButtons buttons,
                                                 DefaultButton defaultButton) = 0;

  // Lets the user pick an existing file; true with dialog.FileName set to its full path.
  virtual bool ExecuteOpenDialog(TOpenDialog& dialog) = 0;

  // Shows an error that escaped an event handler started by the user, the way the
  // application shows such errors; the form stays usable.
  virtual void ShowException(std::string_view message) = 0;
};

// The process-wide backend until someone installs another: the headless one, or the Win32
// backend on Windows builds.
QH_FORMS_API Backend& CurrentBackend();
// Installs `backend` for the whole process (the caller keeps ownership); nullptr restores the
// headless default.
QH_FORMS_API void SetBackend(Backend* backend);
// True when a backend other than the headless default is installed.
QH_FORMS_API bool BackendInstalled();

// Installs a backend for the lifetime of the object and restores the previous one after.
class QH_FORMS_API ScopedBackend {
 public:
  explicit ScopedBackend(Backend& backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  Backend* previous_;
};

}  // namespace forms
