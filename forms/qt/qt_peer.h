// Inside the Qt backend: the peer base that ties a control to its widget, and the peers'
// factory. For the backend's own files, its tests and the screenshot tool.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "forms/control.h"

namespace forms::qt {

// Bytes of the ANSI code page to and from Qt's text (the code page taken as Latin-1).
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

// A peer that owns one widget (deleted with the peer unless a parent widget went first).
class QtPeer : public Peer {
 public:
  QtPeer(TControl& control, QWidget* widget);
  ~QtPeer() override { delete widget_.data(); }
  QWidget* widget() const { return widget_.data(); }
  // Where children's widgets go (a page of a page control, the group box, the dialog).
  virtual QWidget* container() const { return widget_.data(); }
  TControl& control() const { return control_; }

  // Shows the state the control holds now; derived peers add their own.
  void StateChanged() override;

 protected:
  TControl& control_;
  QPointer<QWidget> widget_;
};

// Makes the peer for `control` inside `parent` (nullptr for a form).
std::unique_ptr<Peer> MakeQtPeer(TControl& control, QtPeer* parent);
std::unique_ptr<Peer> MakeGridPeer(TControl& control, QWidget* parent);

// The widget of a control that has a Qt peer; nullptr otherwise.
QWidget* WidgetOf(const TControl& control);
// The control whose widget is `widget` or holds it (a tab widget's tab bar is its page
// control's); nullptr when none does.
TControl* ControlOf(const QWidget* widget);

// The dialog font: the form's face at its pixel height when installed, else the nearest sans
// of the same pixel height.
QFont DialogFont(const TFont& font);

// "Description|pattern|..." as a Qt name filter list ("Description (pattern);;...").
QString QtNameFilter(std::string_view filter);

}  // namespace forms::qt
