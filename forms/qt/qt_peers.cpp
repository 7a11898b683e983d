// The peers of the plain controls: each makes its widget at the control's bounds, shows the
// control's state on StateChanged (with the widget's signals blocked, so nothing echoes back)
// and reports the user's actions through the control's User* operations.
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/controls.h"
#include "forms/qt/qt_form_dialog.h"
#include "forms/qt/qt_peer.h"

namespace forms::qt {

// Each byte becomes the character of the same number, so the length stays the same and zero bytes
// are kept.
QString ToQt(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Latin-1 ends at U+00FF, so characters beyond it do not survive the way back.
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

namespace {

// The property of a peer's widget that holds its control.
constexpr const char* kControlProperty = "quillhookControl";

}  // namespace

QtPeer::QtPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {
  // Stored as a TControl* turned into void*, and ControlOf must cast back to exactly that type;
  // storing a derived class's pointer could give another address.
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

// Climbs from the widget through its parents to the first one marked with a control. A widget that
// Qt made inside a peer's widget, such as an arrow of an up-down, thus leads to that peer's
// control, and an unmarked widget in a form's window ends at the form.
TControl* ControlOf(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QVariant control = widget->property(kControlProperty);
    if (control.isValid()) return static_cast<TControl*>(control.value<void*>());
  }
  return nullptr;
}

void QtPeer::StateChanged() {
  // The widget may have been deleted along with its parent widget while the peer lives on.
  if (!widget_) return;
  const TBounds& b = control_.Bounds();
  // A form's size is fixed by FormDialog, and a tab sheet's place is managed by its tab widget, so
  // neither takes the control's bounds.
  if (control_.Kind() != ControlKind::Form && control_.Kind() != ControlKind::TabSheet)
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
  widget_->setEnabled(control_.Enabled());
}

QWidget* WidgetOf(const TControl& control) {
  // The cast gives nullptr both for a control without a peer and for a peer of another kind.
  auto* peer = dynamic_cast<QtPeer*>(control.peer());
  return peer ? peer->widget() : nullptr;
}

namespace {

class LabelPeer : public QtPeer {
 public:
  LabelPeer(TControl& control, QWidget* parent) : QtPeer(control, new QLabel(parent)) {}
  void StateChanged() override {
    auto* label = static_cast<QLabel*>(widget());
    label->setText(ToQt(control_.Caption()));
    // Goes back to the control's bounds before the label is measured, so one widened for a long
    // caption can shrink again. The text must already be set, as sizeHint depends on it.
    QtPeer::StateChanged();
    // Labels size themselves to their text, as the layout's auto-sized labels do.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  }
};

// Children are placed in the box widget itself, so their bounds count from its top left corner,
// title included.
class GroupBoxPeer : public QtPeer {
 public:
  GroupBoxPeer(TControl& control, QWidget* parent) : QtPeer(control, new QGroupBox(parent)) {}
  void StateChanged() override {
    static_cast<QGroupBox*>(widget())->setTitle(ToQt(control_.Caption()));
    QtPeer::StateChanged();
  }
};

class CheckBoxPeer : public QtPeer {
 public:
  CheckBoxPeer(TCheckBox& control, QWidget* parent) : QtPeer(control, new QCheckBox(parent)) {
    // Uses clicked rather than toggled, because setChecked does not emit clicked. The control is
    // captured by reference and must outlive the widget, as in the other peers here.
    QObject::connect(static_cast<QCheckBox*>(widget()), &QCheckBox::clicked, [&control] { control.UserClick(); });
  }
  void StateChanged() override {
    auto* box = static_cast<QCheckBox*>(widget());
    QSignalBlocker block(box);
    box->setText(ToQt(control_.Caption()));
    // Qt has already flipped the box by the time a click is reported; this puts it back to what
    // the control holds, should the two differ.
    box->setChecked(static_cast<TCheckBox&>(control_).Checked());
    QtPeer::StateChanged();
  }
};

// Lets each typed character through the edit's key filter first. Keys that the dialog uses
// (Enter, Esc, Tab) and Delete, which types no character, pass untouched.
class KeyFilter : public QObject {
 public:
  explicit KeyFilter(TEdit& edit, QObject* parent) : QObject(parent), edit_(edit) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Tab:
      case Qt::Key_Backtab: case Qt::Key_Delete:
        return false;
      default: break;
    }
    const QString text = key->text();
    // Keys such as the arrows carry no text, and characters above 0xFF have no single byte to
    // offer the filter; both go to the edit unfiltered.
    if (text.size() != 1 || text[0].unicode() > 0xFF) return false;
    const char typed = static_cast<char>(text[0].unicode());
    // The answer decides between three cases: the same character lets the key through, '\0' drops
    // it, and another one takes its place. If 'a' comes back as 'A', then "A" is inserted and the
    // key is swallowed, so 'a' never arrives.
    const char kept = edit_.UserKeyPress(typed);
    if (kept == typed) return false;
    // insert() works at the cursor and replaces the selection, as typing would.
    if (kept != '\0') static_cast<QLineEdit*>(watched)->insert(ToQt(std::string_view(&kept, 1)));
    return true;
  }

 private:
  TEdit& edit_;
};

class EditPeer : public QtPeer {
 public:
  EditPeer(TEdit& control, QWidget* parent) : QtPeer(control, new QLineEdit(parent)) {
    auto* edit = static_cast<QLineEdit*>(widget());
    // The edit is the filter's parent and deletes it.
    edit->installEventFilter(new KeyFilter(control, edit));
    // textEdited is not emitted by setText, so StateChanged needs no signal blocker here.
    QObject::connect(edit, &QLineEdit::textEdited, [&control](const QString& text) { control.UserEdited(FromQt(text)); });
  }
  void StateChanged() override {
    auto* edit = static_cast<QLineEdit*>(widget());
    const QString text = ToQt(static_cast<TEdit&>(control_).Text());
    // setText moves the cursor to the end and drops the undo history, so it must not run when the
    // text is already the same, for instance when a state change follows the user's own typing in
    // mid-text.
    if (edit->text() != text) edit->setText(text);
    QtPeer::StateChanged();
  }
};

class MemoPeer : public QtPeer {
 public:
  MemoPeer(TMemo& control, QWidget* parent) : QtPeer(control, new QPlainTextEdit(parent)) {
    auto* memo = static_cast<QPlainTextEdit*>(widget());
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // textChanged also fires when the program sets the text, which is why updating_ is checked.
    // What UserEdited receives has bare "\n" line ends.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [this, &control] {
      if (!updating_) control.UserEdited(FromQt(static_cast<QPlainTextEdit*>(widget())->toPlainText()));
    });
  }
  void StateChanged() override {
    auto* memo = static_cast<QPlainTextEdit*>(widget());
    QString text = ToQt(static_cast<TMemo&>(control_).Text());
    // The widget gives its text back with "\n" alone. Without this step "a\r\nb" would never equal
    // the widget's "a\nb", and each state change would reset the text and the cursor.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (memo->toPlainText() != text) {
      // setPlainText emits textChanged before it returns, so the flag needs to be up only around
      // this call.
      updating_ = true;
      memo->setPlainText(text);
      updating_ = false;
    }
    QtPeer::StateChanged();
  }

 private:
  bool updating_ = false;
};

class PageControlPeer : public QtPeer {
 public:
  PageControlPeer(TPageControl& control, QWidget* parent) : QtPeer(control, new QTabWidget(parent)) {
    QObject::connect(static_cast<QTabWidget*>(widget()), &QTabWidget::currentChanged,
                     [&control](int index) {
                       // -1 when the last tab goes (the pages' peers die first): no page to report.
                       if (index >= 0) control.UserSelectPage(index);
                     });
  }
  void StateChanged() override {
    auto* tabs = static_cast<QTabWidget*>(widget());
    QSignalBlocker block(tabs);
    // The page control's peer is made before those of its pages, so on the first call there are no
    // tabs yet and Qt ignores the index. A later state change is what selects the page.
    tabs->setCurrentIndex(static_cast<TPageControl&>(control_).ActivePageIndex());
    QtPeer::StateChanged();
  }
};

// The page widget starts without a parent, and addTab moves it into the tab widget. The peer given
// as `pages` must be a page control's, since its widget is cast unchecked.
class TabSheetPeer : public QtPeer {
 public:
  TabSheetPeer(TControl& control, QtPeer& pages) : QtPeer(control, new QWidget), tabs_(static_cast<QTabWidget*>(pages.widget())) {
    // Qt makes the first tab added the current one and signals it; unblocked, that would reach the
    // control as the user choosing page 0.
    QSignalBlocker block(tabs_);
    tabs_->addTab(widget(), QString());
  }
  void StateChanged() override {
    // The index is looked up each time rather than stored, so it stays right if tabs before this
    // one go.
    tabs_->setTabText(tabs_->indexOf(widget()), ToQt(control_.Caption()));
    QtPeer::StateChanged();
  }

 private:
  QPointer<QTabWidget> tabs_;
};

class ButtonPeer : public QtPeer {
 public:
  ButtonPeer(TButton& control, QWidget* parent) : QtPeer(control, new QPushButton(parent)) {
    auto* button = static_cast<QPushButton*>(widget());
    // Which button is the default one is the form's to say (TButton::ShownAsDefault), not
    // Qt's: an auto-default button would make itself the default on taking the focus, and
    // another dialog's rules would apply.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [&control] { control.UserClick(); });
  }
  void StateChanged() override {
    auto* button = static_cast<QPushButton*>(widget());
    button->setText(ToQt(control_.Caption()));
    // Marks the button that the form names. An Enter that reaches the dialog goes to
    // TForm::UserEnter, not through QDialog's search for a default button.
    button->setDefault(static_cast<TButton&>(control_).ShownAsDefault());
    QtPeer::StateChanged();
  }
};

// Every pixel of the transparent colour becomes clear, not just the corner that names it. The
// others get full alpha: 0x00FF00 turns into 0xFF00FF00.
QPixmap GlyphPixmap(const TGlyph& glyph) {
  QImage image(TGlyph::kSize, TGlyph::kSize, QImage::Format_ARGB32);
  // The loops write every pixel, which matters because a new QImage starts with undefined
  // contents.
  for (int y = 0; y < TGlyph::kSize; ++y)
    for (int x = 0; x < TGlyph::kSize; ++x)
      image.setPixel(x, y, glyph.At(x, y) == glyph.TransparentColor() ? 0u : 0xFF000000u | PaletteRgb(glyph.At(x, y)));
  return QPixmap::fromImage(image);
}

class SpeedButtonPeer : public QtPeer {
 public:
  SpeedButtonPeer(TSpeedButton& control, QWidget* parent) : QtPeer(control, new QToolButton(parent)) {
    auto* button = static_cast<QToolButton*>(widget());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Icon size and glyph size are the same, so the picture is not shrunk to the style's default.
    button->setIconSize(QSize(TGlyph::kSize, TGlyph::kSize));
    QObject::connect(button, &QToolButton::clicked, [&control] { control.UserClick(); });
  }
  void StateChanged() override {
    auto* button = static_cast<QToolButton*>(widget());
    const TGlyph& glyph = static_cast<TSpeedButton&>(control_).Glyph();
    // An empty glyph still has an array full of pixels, so the flag must be checked before drawing
    // it.
    button->setIcon(glyph.Empty ? QIcon() : QIcon(GlyphPixmap(glyph)));
    button->setText(ToQt(control_.Caption()));
    QtPeer::StateChanged();
  }
};

// Two arrow buttons stacked in a plain widget. They show nothing of the control's state, so the
// base StateChanged is enough.
class UpDownPeer : public QtPeer {
 public:
  UpDownPeer(TUpDown& control, QWidget* parent) : QtPeer(control, new QWidget(parent)) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order matters: the layout fills from the top, so +1 becomes the upper arrow.
    for (int delta : {+1, -1}) {
      auto* arrow = new QToolButton(widget());
      arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
      // While an arrow is held down, clicked keeps coming, and each one is another UserStep.
      arrow->setAutoRepeat(true);
      // Clicking an arrow leaves the keyboard focus where it was.
      arrow->setFocusPolicy(Qt::NoFocus);
      arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      layout->addWidget(arrow);
      // delta is captured by value because the lambda outlives the loop variable.
      QObject::connect(arrow, &QToolButton::clicked, [&control, delta] { control.UserStep(delta); });
    }
  }
};

class FormPeer : public QtPeer {
 public:
  explicit FormPeer(TForm& form) : QtPeer(form, new FormDialog(form)) {}
  void StateChanged() override {
    auto* dialog = static_cast<FormDialog*>(widget());
    dialog->setWindowTitle(ToQt(control_.Caption()));
    // A form's result reaches its window this way: the state change that follows it lets the
    // dialog call done().
    dialog->ShowResult();
    QtPeer::StateChanged();
  }
};

}  // namespace

// Kind() must match the control's real class, since the casts below are unchecked. A tab sheet
// also needs a non-null parent that is its page control's peer, so parents have to be made before
// their children.
std::unique_ptr<Peer> MakeQtPeer(TControl& control, QtPeer* parent) {
  QWidget* into = parent ? parent->container() : nullptr;
  std::unique_ptr<QtPeer> peer;
  switch (control.Kind()) {
    case ControlKind::Form: peer = std::make_unique<FormPeer>(static_cast<TForm&>(control)); break;
    case ControlKind::Label: peer = std::make_unique<LabelPeer>(control, into); break;
    case ControlKind::GroupBox: peer = std::make_unique<GroupBoxPeer>(control, into); break;
    case ControlKind::CheckBox: peer = std::make_unique<CheckBoxPeer>(static_cast<TCheckBox&>(control), into); break;
    case ControlKind::Edit: peer = std::make_unique<EditPeer>(static_cast<TEdit&>(control), into); break;
    case ControlKind::Memo: peer = std::make_unique<MemoPeer>(static_cast<TMemo&>(control), into); break;
    case ControlKind::PageControl:
      peer = std::make_unique<PageControlPeer>(static_cast<TPageControl&>(control), into);
      break;
    case ControlKind::TabSheet: peer = std::make_unique<TabSheetPeer>(control, *parent); break;
    case ControlKind::Button: peer = std::make_unique<ButtonPeer>(static_cast<TButton&>(control), into); break;
    case ControlKind::SpeedButton:
      peer = std::make_unique<SpeedButtonPeer>(static_cast<TSpeedButton&>(control), into);
      break;
    case ControlKind::UpDown: peer = std::make_unique<UpDownPeer>(static_cast<TUpDown&>(control), into); break;
    case ControlKind::DrawGrid: return MakeGridPeer(control, into);
  }
  // Called once the peer is complete; from the QtPeer constructor the call would run only the base
  // version and miss captions, checks and texts.
  peer->StateChanged();
  return peer;
}

}  // namespace forms::qt
