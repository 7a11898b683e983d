/*
 * Keeps the state of a tree of controls and passes changes to the toolkit through peers. Setters
 * store the new value first and then call Changed, which tells the peer if there is one. Peers are
 * made for the whole tree when a form is first shown modally, and taken down children first. The
 * User methods of the form turn focus, keys and closing into button clicks, page steps or a modal
 * result, and that result is what ends the backend's modal loop.
 */
#include "forms/control.h"
#include "forms/controls.h"

#include <exception>

namespace forms {

TControl::TControl(TControl* parent, std::string name, TBounds bounds)
    : parent_(parent), name_(std::move(name)), bounds_(bounds) {}

TControl::~TControl() {
  // Children's peers go before their parent's, which may own the native children.
  DestroyPeers();
}

TForm* TControl::Form() {
  return const_cast<TForm*>(static_cast<const TControl*>(this)->Form());
}

// Walks up to the root of the tree; a root that is not a form gives nullptr.
const TForm* TControl::Form() const {
  const TControl* control = this;
  while (control->parent_) control = control->parent_;
  return control->Kind() == ControlKind::Form ? static_cast<const TForm*>(control) : nullptr;
}

TControl* TControl::FindControl(std::string_view name) {
  if (name_ == name) return this;
  // Depth first, in creation order: with duplicate names the first one met wins.
  for (auto& child : children_)
    if (TControl* found = child->FindControl(name)) return found;
  return nullptr;
}

void TControl::SetBounds(const TBounds& bounds) {
  bounds_ = bounds;
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

void TControl::Changed() {
  // Before the form is shown there is no peer to tell; the peer reads the current state when it is
  // made.
  if (peer_) peer_->StateChanged();
}

void TControl::CreatePeers(Backend& backend, Peer* parentPeer) {
  // The parent's peer must exist first, because each child's peer is created with it.
  peer_ = backend.CreatePeer(*this, parentPeer);
  for (auto& child : children_) child->CreatePeers(backend, peer_.get());
}

void TControl::DestroyPeers() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->DestroyPeers();
  peer_.reset();
}

// Stops exceptions from an event handler here, so that they do not unwind into the toolkit's event
// loop.
void HandleUserAction(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    CurrentBackend().ShowException(error.what());
  } catch (...) {
    CurrentBackend().ShowException("unknown error");
  }
}

TForm::TForm(std::string name, TBounds clientArea) : TControl(nullptr, std::move(name), clientArea) {}

// Peers go while the object is still a whole TForm. The base destructor's second call then finds
// them already reset.
TForm::~TForm() { DestroyPeers(); }

void TForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  Changed();
}

TModalResult TForm::ShowModal() {
  Backend& backend = CurrentBackend();
  // Peers outlive a modal run, so showing the form again reuses them.
  if (!peersMade_) {
    CreatePeers(backend, nullptr);
    peersMade_ = true;
  }
  // A result left from an earlier showing would end the new modal loop at once. Clearing it before
  // OnShow lets a result set by that handler stand.
  modalResult_ = TModalResult::None;
  // The backend reports where the focus goes once the form is up.
  UserFocus(nullptr);
  if (OnShow) OnShow(this);
  showing_ = true;
  // Clears the flag even when RunModal throws.
  struct Hide {
    bool& showing;
    ~Hide() { showing = false; }
  } hide{showing_};
  TModalResult result = backend.RunModal(*this);
  if (result == TModalResult::None) result = TModalResult::Cancel;
  modalResult_ = result;
  return result;
}

namespace {

// The first button below `control` for which `wanted` holds, in creation order.
TButton* FindButton(const TControl& control, bool (TButton::*wanted)() const) {
  for (auto& child : control.Controls()) {
    if (child->Kind() == ControlKind::Button) {
      auto* button = static_cast<TButton*>(child.get());
      if ((button->*wanted)()) return button;
    }
    if (TButton* found = FindButton(*child, wanted)) return found;
  }
  return nullptr;
}

bool Is(const TControl* control, ControlKind kind) { return control && control->Kind() == kind; }

}  // namespace

// A focused button takes over as default, and a focused speed button leaves none; otherwise the
// button marked Default is used.
TButton* TForm::ShownDefaultButton() const {
  if (Is(activeControl_, ControlKind::Button)) return static_cast<TButton*>(activeControl_);
  if (Is(activeControl_, ControlKind::SpeedButton)) return nullptr;
  return FindButton(*this, &TButton::Default);
}

void TForm::UserFocus(TControl* control) {
  if (control == activeControl_) return;
  // With A marked default, moving the focus from an edit field to button B changes the shown
  // default from A to B, so both are told to redraw. The focus must be stored between the two
  // lookups.
  TControl* shownBefore = ShownDefaultButton();
  activeControl_ = control;
  TControl* shownNow = ShownDefaultButton();
  if (shownBefore == shownNow) return;
  if (shownBefore) shownBefore->Changed();
  if (shownNow) shownNow->Changed();
}

void TForm::UserEnter() {
  // In a memo Enter belongs to the text, so no button is clicked.
  if (Is(activeControl_, ControlKind::Memo)) return;
  if (Is(activeControl_, ControlKind::SpeedButton)) {
    static_cast<TSpeedButton*>(activeControl_)->UserClick();
  } else if (TButton* button = ShownDefaultButton()) {
    button->UserClick();
  }
}

void TForm::UserEscape() {
  if (TButton* button = FindButton(*this, &TButton::Cancel)) {
    button->UserClick();
  } else {
    SetModalResult(TModalResult::Cancel);
  }
}

namespace {

// The first enabled page control of more than one page below `control`, in creation order.
TPageControl* FindPageControl(TControl& control) {
  for (auto& child : control.Controls()) {
    // A page control with a single page has nowhere to step, so the search goes on past it.
    if (child->Kind() == ControlKind::PageControl && child->Enabled() && child->Controls().size() > 1)
      return static_cast<TPageControl*>(child.get());
    if (TPageControl* found = FindPageControl(*child)) return found;
  }
  return nullptr;
}

}  // namespace

bool TForm::UserPageKey(PageStep step) {
  TPageControl* pages = FindPageControl(*this);
  // False tells the caller that the key found no pages to turn.
  if (!pages) return false;
  pages->UserStepPage(step);
  return true;
}

void TForm::UserClose() {
  // A form a click has already closed (OK sets its result, then the window goes) keeps that
  // result: only a form closed without one is cancelled.
  if (modalResult_ == TModalResult::None) SetModalResult(TModalResult::Cancel);
}

}  // namespace forms
