// The Qt backend's wiring on a small test form of its own: real widgets, offscreen, driven with
// QTest. What the controls do is tested headless (forms/controls_test.cpp); these prove that
// clicks, keys, tabs and the close box reach the controls, and that what the program sets shows.
#include <QLineEdit>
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

// Two pages, an edit on the first and a check box on the second, and OK and Cancel below.
struct TestForm {
  TestForm() {
    form.SetCaption("Test Form");
    first->SetCaption("First");
    second->SetCaption("Second");
    ok->SetCaption("OK");
    cancel->SetCaption("Cancel");
  }
  forms::TForm form{"TestForm", {0, 0, 300, 200}};
  forms::TPageControl* pages = TControl::Make<forms::TPageControl>(form, "Pages", TBounds{8, 8, 284, 140});
  forms::TTabSheet* first = TControl::Make<forms::TTabSheet>(*pages, "First", TBounds{});
  forms::TTabSheet* second = TControl::Make<forms::TTabSheet>(*pages, "Second", TBounds{});
  forms::TEdit* edit = TControl::Make<forms::TEdit>(*first, "Edit", TBounds{8, 8, 120, 21});
  forms::TCheckBox* box = TControl::Make<forms::TCheckBox>(*second, "Box", TBounds{8, 8, 120, 17});
  forms::TButton* ok = TControl::Make<forms::TButton>(form, "OK", TBounds{136, 160, 75, 25}, forms::TBitBtnKind::OK);
  forms::TButton* cancel =
      TControl::Make<forms::TButton>(form, "Cancel", TBounds{216, 160, 75, 25}, forms::TBitBtnKind::Cancel);
};

// How the user leaves the form.
enum class Leave { ClickOk, ClickCancel, EnterInTheEdit, EnterOnCancel, Esc, CloseBox };

}  // namespace

Q_DECLARE_METATYPE(forms::TModalResult)
Q_DECLARE_METATYPE(Leave)

class QtBackendWiring : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    backend_ = forms::qt::MakeQtBackend();
    installed_ = std::make_unique<forms::ScopedBackend>(*backend_);
  }

  void cleanup() {
    installed_.reset();
    backend_.reset();
  }

  void leavingTheForm_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<TModalResult>("result");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("a click on OK") << Leave::ClickOk << TModalResult::OK << "OK";
    QTest::newRow("a click on Cancel") << Leave::ClickCancel << TModalResult::Cancel << "Cancel";
    QTest::newRow("enter in the edit clicks the default button") << Leave::EnterInTheEdit << TModalResult::OK << "OK";
    QTest::newRow("enter on the focused cancel button clicks it") << Leave::EnterOnCancel << TModalResult::Cancel
                                                                   << "Cancel";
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
        case Leave::Esc: QTest::keyClick(window, Qt::Key_Escape); break;
        case Leave::CloseBox: window->close(); break;
      }
      // Still open when the action did nothing: leave by the close box, which clicks nothing.
      if (window->isVisible()) window->close();
    });
    QCOMPARE(f.form.ShowModal(), result);
    QCOMPARE(seen, clicked);
    QVERIFY(!WidgetOf(f.form)->isVisible());
  }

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
    f.edit->OnKeyPress = [](TControl*, char& key) {
      if (key == 'x') key = '\0';
      if (key == '-') key = '_';
    };
    std::vector<std::string> changes;
    f.edit->OnChange = [&](TControl*) { changes.push_back(f.edit->Text()); };
    WhenModal([&](QWidget* window) {
      auto* edit = static_cast<QLineEdit*>(WidgetOf(*f.edit));
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), shown);
      f.edit->SetText("set by the program");
      QCOMPARE(edit->text(), QStringLiteral("set by the program"));
      window->close();
    });
    f.form.ShowModal();
    QCOMPARE(f.edit->Text(), std::string("set by the program"));
    // Each kept character was one change, then the program's text.
    QCOMPARE(static_cast<qsizetype>(changes.size()), shown.size() + 1);
    QCOMPARE(QString::fromStdString(changes[changes.size() - 2]), shown);
  }

  void aClickOnATabShowsItsPageAndTheProgramsPageShows() {
    TestForm f;
    WhenModal([&](QWidget* window) {
      auto* tabs = static_cast<QTabWidget*>(WidgetOf(*f.pages));
      QTabBar* bar = tabs->findChild<QTabBar*>();
      QVERIFY(bar);
      QVERIFY(!WidgetOf(*f.box)->isVisible());
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
      QCOMPARE(f.pages->ActivePageIndex(), 1);
      QVERIFY(WidgetOf(*f.box)->isVisible());
      QTest::mouseClick(WidgetOf(*f.box), Qt::LeftButton, {}, QPoint(6, 8));
      QVERIFY(f.box->Checked());
      f.pages->SetActivePageIndex(0);
      QCOMPARE(tabs->currentIndex(), 0);
      QVERIFY(WidgetOf(*f.edit)->isVisible());
      window->close();
    });
    QCOMPARE(f.form.ShowModal(), TModalResult::Cancel);
    QCOMPARE(f.pages->ActivePageIndex(), 0);
  }

  void pageKeysChangePagesFromAnyWidgetAndTheTabsAreATabStop_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");
    // From the first page of two; both directions wrap around.
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 1;
    QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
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
      QCOMPARE(tabs->currentIndex(), page);
      // The tabs take the focus by Tab, and Right then changes the page.
      QVERIFY(bar->focusPolicy() & Qt::TabFocus);
      f.pages->SetActivePageIndex(0);
      bar->setFocus(Qt::TabFocusReason);
      QTest::keyClick(bar, Qt::Key_Right);
      QCOMPARE(f.pages->ActivePageIndex(), 1);
      window->close();
    });
    f.form.ShowModal();
  }

  void theNameFilterKeepsADescriptionThatNamesItsPattern() {
    QCOMPARE(forms::qt::QtNameFilter("DLL project file (*.dpr)|*.dpr"), QStringLiteral("DLL project file (*.dpr)"));
    QCOMPARE(forms::qt::QtNameFilter("Projects|*.dpr;*.dpk|All|*"), QStringLiteral("Projects (*.dpr *.dpk);;All (*)"));
  }

 private:
  std::unique_ptr<forms::Backend> backend_;
  std::unique_ptr<forms::ScopedBackend> installed_;
};

QTEST_MAIN(QtBackendWiring)
#include "qt_backend_test.moc"
