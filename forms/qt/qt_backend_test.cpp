// The Qt backend's wiring on a small test form of its own: real widgets, offscreen, driven with
// QTest. What the controls do is tested headless (forms/controls_test.cpp); these prove that
// clicks, keys, tabs and the close box reach the controls, and that what the program sets shows.
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/qt/qt_backend.h"
#include "forms/qt/qt_peer.h"
#include "forms/qt/testing/modal_window.h"

namespace {

using forms::TBounds;
using forms::TControl;
using forms::TModalResult;
using forms::qt::WidgetOf;
using forms::qt::test::WhenModal;

// Two pages, an edit, a memo and a flat button on the first and a check box on the second, and
// OK and Cancel below.
struct TestForm {
  // The body runs after the member initialisers below, so the controls already exist when their
  // captions are set.
  TestForm() {
    form.SetCaption("Test Form");
    first->SetCaption("First");
    second->SetCaption("Second");
    ok->SetCaption("OK");
    cancel->SetCaption("Cancel");
  }
  // The order of these members matters: each control is made on its parent, so the form comes
  // before the page control, the page control before its sheets, and the sheets before what they
  // hold.
  forms::TForm form{"TestForm", {0, 0, 300, 200}};
  forms::TPageControl* pages = TControl::Make<forms::TPageControl>(form, "Pages", TBounds{8, 8, 284, 140});
  forms::TTabSheet* first = TControl::Make<forms::TTabSheet>(*pages, "First", TBounds{});
  forms::TTabSheet* second = TControl::Make<forms::TTabSheet>(*pages, "Second", TBounds{});
  forms::TEdit* edit = TControl::Make<forms::TEdit>(*first, "Edit", TBounds{8, 8, 120, 21});
  forms::TMemo* memo = TControl::Make<forms::TMemo>(*first, "Memo", TBounds{8, 36, 120, 60});
  forms::TSpeedButton* flat = TControl::Make<forms::TSpeedButton>(*first, "Flat", TBounds{140, 8, 80, 22});
  forms::TCheckBox* box = TControl::Make<forms::TCheckBox>(*second, "Box", TBounds{8, 8, 120, 17});
  forms::TButton* ok = TControl::Make<forms::TButton>(form, "OK", TBounds{136, 160, 75, 25}, forms::TBitBtnKind::OK);
  forms::TButton* cancel =
      TControl::Make<forms::TButton>(form, "Cancel", TBounds{216, 160, 75, 25}, forms::TBitBtnKind::Cancel);
};

// How the user leaves the form (or, for the Enter keys that close nothing, what else happens
// before the close box).
enum class Leave { ClickOk, ClickCancel, EnterInTheEdit, EnterOnCancel, EnterOnFlat, EnterInTheMemo, Esc, CloseBox };

// Where the keyboard focus goes in TestForm.
enum class FocusOn { Edit, Memo, Flat, Ok, Cancel, Tabs };

// Gives the widget that really takes the focus. For the page tabs that is the QTabBar inside the
// page control's widget, hence the findChild; the other controls use their own widget. The widgets
// must exist, so it is called while the form is showing.
QWidget* WidgetTakingFocus(const TestForm& f, FocusOn on) {
  switch (on) {
    case FocusOn::Edit: return WidgetOf(*f.edit);
    case FocusOn::Memo: return WidgetOf(*f.memo);
    case FocusOn::Flat: return WidgetOf(*f.flat);
    case FocusOn::Ok: return WidgetOf(*f.ok);
    case FocusOn::Cancel: return WidgetOf(*f.cancel);
    case FocusOn::Tabs: return WidgetOf(*f.pages)->findChild<QTabBar*>();
  }
  return nullptr;
}

}  // namespace

// QTest's data tables carry values as QVariant, which needs these types declared as metatypes. The
// macro has to stand outside any namespace, so the declarations come after the unnamed one is
// closed.
Q_DECLARE_METATYPE(forms::TModalResult)
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(FocusOn)

class QtBackendWiring : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this before each test function and again for each data row, so no backend state
  // passes from one row to the next. Forms made in a test use the backend installed here.
  void init() {
    backend_ = forms::qt::MakeQtBackend();
    installed_ = std::make_unique<forms::ScopedBackend>(*backend_);
  }

  void cleanup() {
    // Uninstalled before it is destroyed, so the installed backend is at no point a deleted one.
    installed_.reset();
    backend_.reset();
  }

  void leavingTheForm_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<TModalResult>("result");
    // The captions of the clicked buttons run together in click order, so a button clicked twice
    // would read "OKOK" and fail the row. An empty string means that no OnClick ran.
    QTest::addColumn<QString>("clicked");
    QTest::newRow("a click on OK") << Leave::ClickOk << TModalResult::OK << "OK";
    QTest::newRow("a click on Cancel") << Leave::ClickCancel << TModalResult::Cancel << "Cancel";
    QTest::newRow("enter in the edit clicks the default button") << Leave::EnterInTheEdit << TModalResult::OK << "OK";
    QTest::newRow("enter on the focused cancel button clicks it") << Leave::EnterOnCancel << TModalResult::Cancel
                                                                   << "Cancel";
    // Cancel is the result here because the test itself closes the window afterwards; the click is
    // seen as "Flat" only, which shows that Enter did not reach the default button too.
    QTest::newRow("enter on the focused flat button clicks it, and the form stays open")
        << Leave::EnterOnFlat << TModalResult::Cancel << "Flat";
    QTest::newRow("enter in the memo is a new line, and the form stays open")
        << Leave::EnterInTheMemo << TModalResult::Cancel << "";
    QTest::newRow("esc clicks the cancel button") << Leave::Esc << TModalResult::Cancel << "Cancel";
    QTest::newRow("the close box cancels without a click") << Leave::CloseBox << TModalResult::Cancel << "";
  }

  void leavingTheForm() {
    QFETCH(Leave, leave);
    QFETCH(TModalResult, result);
    QFETCH(QString, clicked);
    TestForm f;
    QString seen;
    f.ok->OnClick = [&](TControl*) { seen += "OK"; };
    f.cancel->OnClick = [&](TControl*) { seen += "Cancel"; };
    f.flat->OnClick = [&](TControl*) { seen += "Flat"; };
    // Arranged before ShowModal, which does not return until the form closes; the steps in the
    // lambda have to run while it waits.
    WhenModal([&](QWidget* window) {
      switch (leave) {
        case Leave::ClickOk: QTest::mouseClick(WidgetOf(*f.ok), Qt::LeftButton); break;
        case Leave::ClickCancel: QTest::mouseClick(WidgetOf(*f.cancel), Qt::LeftButton); break;
        case Leave::EnterInTheEdit:
          WidgetOf(*f.edit)->setFocus();
          QTest::keyClick(WidgetOf(*f.edit), Qt::Key_Return);
          break;
        case Leave::EnterOnCancel:
          WidgetOf(*f.cancel)->setFocus();
          QTest::keyClick(WidgetOf(*f.cancel), Qt::Key_Return);
          break;
        case Leave::EnterOnFlat:
          WidgetOf(*f.flat)->setFocus(Qt::TabFocusReason);
          QTest::keyClick(WidgetOf(*f.flat), Qt::Key_Return);
          // Checked before the close below, which would otherwise hide that Enter had closed the
          // form.
          QVERIFY(window->isVisible());
          break;
        case Leave::EnterInTheMemo:
          WidgetOf(*f.memo)->setFocus(Qt::TabFocusReason);
          QTest::keyClicks(WidgetOf(*f.memo), "a");
          QTest::keyClick(WidgetOf(*f.memo), Qt::Key_Return);
          QTest::keyClicks(WidgetOf(*f.memo), "b");
          // One Return key becomes the two characters \r\n in the control's text, so "a", Return,
          // "b" gives four characters and not three.
          QCOMPARE(f.memo->Text(), std::string("a\r\nb"));
          QVERIFY(window->isVisible());
          break;
        case Leave::Esc: QTest::keyClick(window, Qt::Key_Escape); break;
        case Leave::CloseBox: window->close(); break;
      }
      // Still open when the action did nothing: leave by the close box, which clicks nothing.
      if (window->isVisible()) window->close();
    });
    QCOMPARE(f.form.ShowModal(), result);
    QCOMPARE(seen, clicked);
    // The widget outlives the modal run and is only hidden, so it can still be asked for here.
    QVERIFY(!WidgetOf(f.form)->isVisible());
  }

  // Moves the focus through the form and reads which push button Qt marks as default after each
  // move. The marking has to follow the focus to Cancel, go away on the flat button and return to
  // OK elsewhere.
  void theFocusedPushButtonIsDrawnAsTheDefault() {
    TestForm f;
    // In order: each row starts where the row before left the focus. "" is no push button.
    const struct {
      const char* name;
      FocusOn focus;
      QString shown;
    } steps[] = {
        {"the edit: the default button", FocusOn::Edit, "OK"},
        {"the cancel button: it", FocusOn::Cancel, "Cancel"},
        {"the memo: the default button again", FocusOn::Memo, "OK"},
        {"a flat button: no push button (Enter presses the flat one)", FocusOn::Flat, ""},
        {"the page tabs: the default button again", FocusOn::Tabs, "OK"},
        {"the default button: itself", FocusOn::Ok, "OK"},
    };
    WhenModal([&](QWidget* window) {
      auto* ok = static_cast<QPushButton*>(WidgetOf(*f.ok));
      auto* cancel = static_cast<QPushButton*>(WidgetOf(*f.cancel));
      // Before the test moves the focus anywhere, OK is already the default.
      QVERIFY(ok->isDefault());
      for (const auto& step : steps) {
        WidgetTakingFocus(f, step.focus)->setFocus(Qt::TabFocusReason);
        // Makes sure the focus really moved, since otherwise the marking checked next would belong
        // to the previous row.
        QVERIFY2(WidgetTakingFocus(f, step.focus)->hasFocus(), step.name);
        const QString shown = ok->isDefault() ? "OK" : cancel->isDefault() ? "Cancel" : "";
        // The row's name is put on both sides, so it cannot affect the comparison but appears in
        // the failure message.
        QCOMPARE(step.name + (": " + shown), step.name + (": " + step.shown));
        // Needed besides the comparison, because shown looks at OK first and would read "OK" even
        // if both buttons were marked.
        QVERIFY2(!(ok->isDefault() && cancel->isDefault()), step.name);
      }
      window->close();
    });
    f.form.ShowModal();
  }

  // The letters x and - are the ones the OnKeyPress handler in the test treats specially; all
  // others pass unchanged.
  void keysIntoAnEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("a cancelled character is dropped") << "axb" << "ab";
    QTest::newRow("a replaced character goes in replaced") << "a-b" << "a_b";
  }

  void keysIntoAnEdit() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestForm f;
    // The handler gets the key by reference and decides what is typed: setting it to '\0' drops
    // the character, and another value goes in instead. For "axb" the widget therefore shows "ab".
    f.edit->OnKeyPress = [](TControl*, char& key) {
      if (key == 'x') key = '\0';
      if (key == '-') key = '_';
    };
    std::vector<std::string> changes;
    // Records the control's text at each change, so the count and the order can be checked after
    // the form has closed.
    f.edit->OnChange = [&](TControl*) { changes.push_back(f.edit->Text()); };
    WhenModal([&](QWidget* window) {
      auto* edit = static_cast<QLineEdit*>(WidgetOf(*f.edit));
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), shown);
      // Goes the other way, from the program to the widget, while the form is open. It is also one
      // more OnChange, which the count below includes.
      f.edit->SetText("set by the program");
      QCOMPARE(edit->text(), QStringLiteral("set by the program"));
      window->close();
    });
    f.form.ShowModal();
    QCOMPARE(f.edit->Text(), std::string("set by the program"));
    // Each kept character was one change, then the program's text.
    QCOMPARE(static_cast<qsizetype>(changes.size()), shown.size() + 1);
    // The last entry is the program's text, so the one before it is what typing left. For "axb"
    // the list is "a", "ab", "set by the program": three entries, with "ab" second to last.
    QCOMPARE(QString::fromStdString(changes[changes.size() - 2]), shown);
  }

  void aClickOnATabShowsItsPageAndTheProgramsPageShows() {
    TestForm f;
    WhenModal([&](QWidget* window) {
      auto* tabs = static_cast<QTabWidget*>(WidgetOf(*f.pages));
      QTabBar* bar = tabs->findChild<QTabBar*>();
      QVERIFY(bar);
      // The check box is on the second page, so it must be hidden until that page is chosen.
      QVERIFY(!WidgetOf(*f.box)->isVisible());
      // Clicks the middle of the second tab, whose index is 1, because a click without a position
      // would land in the middle of the whole bar.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
      QCOMPARE(f.pages->ActivePageIndex(), 1);
      QVERIFY(WidgetOf(*f.box)->isVisible());
      // Aims at the left end, where the indicator is drawn, about half way down the 17 high
      // control.
      QTest::mouseClick(WidgetOf(*f.box), Qt::LeftButton, {}, QPoint(6, 8));
      QVERIFY(f.box->Checked());
      // Now the page is set by the program, and both the tab widget and the visibility of the
      // first page's edit must follow.
      f.pages->SetActivePageIndex(0);
      QCOMPARE(tabs->currentIndex(), 0);
      QVERIFY(WidgetOf(*f.edit)->isVisible());
      window->close();
    });
    QCOMPARE(f.form.ShowModal(), TModalResult::Cancel);
    // Closing the form leaves the active page as it was last set.
    QCOMPARE(f.pages->ActivePageIndex(), 0);
  }

  // With two pages, a step either way from index 0 ends on index 1, so these rows show that each
  // key arrives as a page key; the direction is covered by the tests of PageStepOfKey and
  // UserPageKey.
  void pageKeysChangePagesFromAnyWidgetAndTheTabsAreATabStop_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");
    // From the first page of two; both directions wrap around.
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    // Qt reports Tab with Shift held as Key_Backtab, so that is the key to send here.
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 1;
    QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    // The control row: the same key without Ctrl has to leave the page at 0.
    QTest::newRow("Tab alone moves the focus only") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << 0;
  }

  void pageKeysChangePagesFromAnyWidgetAndTheTabsAreATabStop() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, page);
    TestForm f;
    WhenModal([&](QWidget* window) {
      auto* tabs = static_cast<QTabWidget*>(WidgetOf(*f.pages));
      QTabBar* bar = tabs->findChild<QTabBar*>();
      QVERIFY(bar);
      // From the OK button, outside the tab widget.
      QTest::keyClick(WidgetOf(*f.ok), Qt::Key(key), modifiers);
      QCOMPARE(f.pages->ActivePageIndex(), page);
      // The control and its widget each keep an index, and both must have moved.
      QCOMPARE(tabs->currentIndex(), page);
      // The tabs take the focus by Tab, and Right then changes the page.
      QVERIFY(bar->focusPolicy() & Qt::TabFocus);
      // Back to the first page, since most rows have left index 1 active and Right could then not
      // be seen to move there.
      f.pages->SetActivePageIndex(0);
      bar->setFocus(Qt::TabFocusReason);
      QTest::keyClick(bar, Qt::Key_Right);
      QCOMPARE(f.pages->ActivePageIndex(), 1);
      window->close();
    });
    f.form.ShowModal();
  }

  void theNameFilterKeepsADescriptionThatNamesItsPattern() {
    // The description already ends in "(*.dpr)", so the patterns are not added a second time.
    QCOMPARE(forms::qt::QtNameFilter("DLL project file (*.dpr)|*.dpr"), QStringLiteral("DLL project file (*.dpr)"));
    // Semicolons between patterns become spaces, and the two pairs are joined by a double
    // semicolon, Qt's separator between filters.
    QCOMPARE(forms::qt::QtNameFilter("Projects|*.dpr;*.dpk|All|*"), QStringLiteral("Projects (*.dpr *.dpk);;All (*)"));
  }

 private:
  // Declared before installed_, so that if both are still set when the object is destroyed, the
  // installation goes first and the backend after it.
  std::unique_ptr<forms::Backend> backend_;
  std::unique_ptr<forms::ScopedBackend> installed_;
};

// Supplies a main that makes the QApplication before any test runs, so the backends made in init
// find one and do not create their own.
QTEST_MAIN(QtBackendWiring)
#include "qt_backend_test.moc"
