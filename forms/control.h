// The base of every control and the form that holds them. A control keeps the state a program
// sets and reads (bounds, caption, enabled, ...) and tells its peer (backend.h) when that state
// changes; the backend calls the control's User* operations when the user acts, which run the
// event handlers. The form owns its controls: a parent owns its children.
#pragma once

#include "forms/export.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/backend.h"
#include "forms/page_keys.h"
#include "forms/types.h"

namespace forms {

class TButton;
class TForm;

// Which kind of control an object is, so that a backend knows which native object to make.
enum class ControlKind {
  Form, Label, CheckBox, Edit, Memo, GroupBox, PageControl, TabSheet, DrawGrid, UpDown,
  Button, SpeedButton,
};

// The handler of a plain event; receives the control that raised it.
using TNotifyEvent = std::function<void(TControl* Sender)>;

class QH_FORMS_API TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  virtual ControlKind Kind() const = 0;

  const std::string& Name() const { return name_; }
  TControl* Parent() const { return parent_; }
  // Children in creation order, which is also the tab order.
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return children_; }
  // The form the control sits on (itself for a form).
  TForm* Form();
  const TForm* Form() const;
  // This control or the first one below it named `name`; nullptr when there is none.
  TControl* FindControl(std::string_view name);

  const TBounds& Bounds() const { return bounds_; }
  void SetBounds(const TBounds& bounds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Caption of labels, buttons, check boxes, group boxes, pages and forms; "&" marks the
  // accelerator letter.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  Peer* peer() const { return peer_.get(); }

  // Makes a `T` as the last child of `parent` and returns it; the parent owns it.
  template <typename T, typename... Args>
  static T* Make(TControl& parent, Args&&... args) {
    auto child = std::make_unique<T>(&parent, std::forward<Args>(args)...);
    T* raw = child.get();
    parent.children_.push_back(std::move(child));
    return raw;
  }

 protected:
  TControl(TControl* parent, std::string name, TBounds bounds);
  // Tells the peer (if any) that the state changed.
  void Changed();

 private:
  friend class TForm;
  void CreatePeers(Backend& backend, Peer* parentPeer);
  void DestroyPeers();

  TControl* parent_;
  std::string name_;
  TBounds bounds_;
  bool enabled_ = true;
  std::string caption_;
  std::vector<std::unique_ptr<TControl>> children_;
  std::unique_ptr<Peer> peer_;
};

// Runs `action`, started by the user; an error it raises is shown by the current backend
// (ShowException) instead of leaving the event loop.
QH_FORMS_API void HandleUserAction(const std::function<void()>& action);

// A dialog: fixed border, centred on the screen, a client area of Bounds().Width by Height.
class QH_FORMS_API TForm : public TControl {
 public:
  explicit TForm(std::string name, TBounds clientArea);
  ~TForm() override;
  ControlKind Kind() const override { return ControlKind::Form; }

  const TFont& Font() const { return font_; }
  void SetFont(TFont font) { font_ = std::move(font); }

  TModalResult ModalResult() const { return modalResult_; }
  // Setting a result other than None while shown modally closes the form.
  void SetModalResult(TModalResult result);

  // Runs every time the form is shown, before the user can act.
  TNotifyEvent OnShow;

  // Makes the peers if they are not there yet, runs OnShow, and lets the user work until the
  // form closes; returns how it was closed. Errors of OnShow propagate.
  TModalResult ShowModal();
  bool Showing() const { return showing_; }

  // The control that has the keyboard focus, as the backend last reported it; nullptr when
  // none of the form's controls has it (or none was reported since the form was shown).
  TControl* ActiveControl() const { return activeControl_; }
  // The keyboard focus went to `control`, one of the form's controls (nullptr: to none of
  // them). The push buttons whose default look this changes are told (ShownDefaultButton).
  void UserFocus(TControl* control);
  // The push button drawn as the default one, the one Enter presses (Windows' rule): the
  // focused push button while it has the focus; none while a flat button has it (Enter
  // presses that one, which has no default look); otherwise the form's Default button.
  TButton* ShownDefaultButton() const;

  // The user pressed Enter: clicks the focused button (push or flat) while a button has the
  // focus; otherwise the default button when it is enabled. Nothing while a memo has the focus
  // (Enter makes a new line there; backends leave it to the memo).
  void UserEnter();
  // The user pressed Esc: clicks the cancel button, or closes with Cancel without one.
  void UserEscape();
  // The user pressed a page key (page_keys.h) anywhere in the form: the form's first enabled
  // page control of more than one page goes one page on, wrapping around, and its peer shows
  // it. False when the form has no such page control (the key is then the backend's own).
  bool UserPageKey(PageStep step);
  // The user closed the window by its title bar: closes with Cancel, unless a click has set
  // the result already.
  void UserClose();

 private:
  TFont font_;
  TModalResult modalResult_ = TModalResult::None;
  TControl* activeControl_ = nullptr;
  bool peersMade_ = false;
  bool showing_ = false;
};

}  // namespace forms
