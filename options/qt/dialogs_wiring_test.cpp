// The two dialogs' wiring on the Qt backend: real widgets, offscreen, driven with QTest. The
// rules themselves are tested headless (options/*_test.cpp); these prove that clicks, keys,
// double-clicks, the question box and the file dialog reach them. The backend's own wiring is
// tested on a test form in forms/qt/qt_backend_test.cpp.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "forms/qt/qt_backend.h"
#include "forms/qt/qt_peer.h"
#include "forms/qt/testing/modal_window.h"
#include "options/message_form.h"
#include "options/options_form.h"
#include "options/qh_messages.h"

namespace {

using forms::TModalResult;
using forms::qt::WidgetOf;
using forms::qt::test::WhenModal;

// A click on a check box's square.
void ClickBox(forms::TControl& box) { QTest::mouseClick(WidgetOf(box), Qt::LeftButton, {}, QPoint(6, 8)); }

}  // namespace

// Lets a TModalResult be stored in a QVariant, which the "result" column of
// enterAndEscInTheEntryDialog_data and its QFETCH need.
Q_DECLARE_METATYPE(forms::TModalResult)

class DialogsWiring : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before each test function and again before each data row, so the option set
  // is started anew for every row.
  void init() {
    options::QhMessagesStartup();
    options::QhOptionStartup();
    chosenFile_ = std::nullopt;
    // The callback answers in place of a real file dialog. It reads chosenFile_ when it is called,
    // so a test can set the answer after init has run.
    backend_ = forms::qt::MakeQtBackend({[this](const forms::TOpenDialog& dialog) {
      seenTitle_ = dialog.Title;
      return chosenFile_;
    }});
    installed_ = std::make_unique<forms::ScopedBackend>(*backend_);
  }

  // Undoes init in reverse order: the installation refers to the backend and therefore goes first,
  // and the option set is shut down once no backend is installed.
  void cleanup() {
    installed_.reset();
    backend_.reset();
    options::QhOptionShutdown();
    options::QhMessagesShutdown();
  }

  // ShowModal returns only when the dialog has closed, so the person's actions are handed to
  // WhenModal beforehand and run inside the modal loop. The later tests are built the same way.
  void aClickOnSaveAllRunsItsRuleAndOkCommits() {
    options::TOptionsForm dialog(nullptr, nullptr);
    WhenModal([&](QWidget*) {
      dialog.Big->SetActivePageIndex(3);
      ClickBox(*dialog.SaveAll);
      QVERIFY(dialog.SaveAll->Checked());
      // Ticking SaveAll must both disable RewriteLog and clear its tick; both are read from the
      // real Qt widget, not from the form's control.
      QVERIFY(!WidgetOf(*dialog.RewriteLog)->isEnabled());
      QVERIFY(!static_cast<QCheckBox*>(WidgetOf(*dialog.RewriteLog))->isChecked());
      QTest::mouseClick(WidgetOf(*dialog.OK), Qt::LeftButton);
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::OK);
    // The committed variables are read after OK has closed the dialog, which shows that the rule's
    // outcome reached the option set.
    QVERIFY(options::LSaveAll);
    QVERIFY(!options::LRewriteLog);
  }

  void aDoubleClickOnARowOpensTheEntryDialogFilled() {
    options::RealTypeString->Add("EAbort");
    options::RealMessageString->Add("one\r\ntwo");
    options::TOptionsForm dialog(nullptr, nullptr);
    QString typeShown;
    WhenModal([&](QWidget* options) {
      QWidget* grid = WidgetOf(*dialog.Exceptions);
      // Set up before the double-click, because the entry dialog runs its own modal loop while
      // that click is still being handled.
      WhenModal(
          [&](QWidget* entry) {
            typeShown = static_cast<QLineEdit*>(WidgetOf(*options::MessageForm->ExceptionType))->text();
            QTest::keyClick(entry, Qt::Key_Escape);
            // With the entry dialog gone the options dialog is the modal window again; this second
            // Esc closes it, and without it the outer ShowModal would not return.
            WhenModal([](QWidget* back) { QTest::keyClick(back, Qt::Key_Escape); });
          },
          options);
      // Row 1 is the second band of 17 pixels below the header.
      QTest::mouseDClick(static_cast<QAbstractScrollArea*>(grid)->viewport(), Qt::LeftButton, {}, QPoint(20, 25));
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::Cancel);
    QCOMPARE(typeShown, QStringLiteral("EAbort"));
    QCOMPARE(options::RealTypeString->Count(), 1);
  }

  // "typed" is what the keyboard sends and "shown" what the filter lets into the field. The same
  // digits are later compared as a number: "-3 4" shows "34" and commits 34.
  void keysIntoTheCountField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits") << "12" << "12";
    QTest::newRow("letters are dropped") << "1a2b" << "12";
    QTest::newRow("sign and blank are dropped") << "-3 4" << "34";
  }

  void keysIntoTheCountField() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    options::LRewriteLog = false;  // the count field is enabled
    options::TOptionsForm dialog(nullptr, nullptr);
    WhenModal([&](QWidget* window) {
      dialog.Big->SetActivePageIndex(3);
      auto* edit = static_cast<QLineEdit*>(WidgetOf(*dialog.ErrorsNumber));
      edit->setFocus();
      // Puts the caret behind the text with nothing selected, so that Backspace removes exactly
      // one character.
      edit->end(false);
      QTest::keyClick(edit, Qt::Key_Backspace);  // the "0" goes: backspace passes the filter
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), shown);
      // Return goes to the window and closes it with OK, which commits the count.
      QTest::keyClick(window, Qt::Key_Return);
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::OK);
    QCOMPARE(options::LErrorsNumber, shown.toInt());
  }

  // "result" is how the dialog finally closes. In the row without a type, Return leaves it open
  // and the test closes the window itself, so Cancel there proves that Return was not taken as OK.
  void enterAndEscInTheEntryDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<TModalResult>("result");
    QTest::newRow("enter with a type is OK") << "EAbort" << int(Qt::Key_Return) << TModalResult::OK;
    QTest::newRow("enter without a type does nothing") << "" << int(Qt::Key_Return) << TModalResult::Cancel;
    QTest::newRow("esc cancels") << "EAbort" << int(Qt::Key_Escape) << TModalResult::Cancel;
  }

  void enterAndEscInTheEntryDialog() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(TModalResult, result);
    options::TMessageForm entry;
    WhenModal([&](QWidget* window) {
      QTest::keyClicks(WidgetOf(*entry.ExceptionType), typed);
      // The key is sent to the type field, where a person's focus would be, so it has to get from
      // the field to the dialog's own handling.
      QTest::keyClick(WidgetOf(*entry.ExceptionType), Qt::Key(key));
      // Still open when the key did nothing: leave by the close box.
      if (window->isVisible()) window->close();
    });
    QCOMPARE(entry.ShowModal(), result);
    // The typed text can still be read from the control after closing, whatever the result was.
    QCOMPARE(entry.ExceptionType->Text(), typed.toStdString());
  }

  // "left" is the number of committed DLL entries at the end. The test starts with one, so Yes
  // leaves 0 and No leaves 1.
  void theRemovalQuestion_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes removes") << QMessageBox::Yes << 0;
    QTest::newRow("no keeps") << QMessageBox::No << 1;
  }

  void theRemovalQuestion() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, left);
    options::RealDLLString->Add("Lib.dpr");
    options::TOptionsForm dialog(nullptr, nullptr);
    QString title, text;
    bool noIsDefault = false;
    WhenModal([&](QWidget* window) {
      dialog.Big->SetActivePageIndex(1);
      // The answer is prepared before the click on Sub2, since the question box is open until that
      // click has been handled.
      WhenModal(
          [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // Title, text and default button are copied out here because the box is gone by the
            // time they are compared below.
            title = box->windowTitle();
            text = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            QCOMPARE(box->icon(), QMessageBox::Question);
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
            // Return on the options dialog commits its lists; the count checked at the end is that
            // of the committed list, not of the dialog's working copy.
            WhenModal([](QWidget* back) { QTest::keyClick(back, Qt::Key_Return); });
          },
          window);
      QTest::mouseClick(WidgetOf(*dialog.Sub2), Qt::LeftButton);
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::OK);
    QCOMPARE(title, QStringLiteral("Warning."));
    QCOMPARE(text, QStringLiteral("Are you sure ?"));
    QVERIFY(noIsDefault);
    QCOMPARE(options::RealDLLString->Count(), left);
  }

  // Where the focus is once a child window (the entry dialog, the question) has closed: back on
  // the control the person was in, whether they reached the button with Tab and pressed Space,
  // or clicked it with the mouse from the list (a flat button takes no focus from a click).
  void theFocusComesBackAfterAChildWindow_data() {
    // "opener" and "focusAfter" are control names that the test looks up with FindControl;
    // "byKeys" chooses between Space on the focused button and a mouse click.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("Space on Add, entry dialog") << "Add" << true << "Add";
    QTest::newRow("Space on Remove, question") << "Sub" << true << "Sub";
    QTest::newRow("a click on Add from the list") << "Add" << false << "Exceptions";
    QTest::newRow("a click on Remove from the list") << "Sub" << false << "Exceptions";
  }

  void theFocusComesBackAfterAChildWindow() {
    QFETCH(QString, opener);
    QFETCH(bool, byKeys);
    QFETCH(QString, focusAfter);
    options::RealTypeString->Add("EAbort");
    options::RealMessageString->Add("");
    options::TOptionsForm dialog(nullptr, nullptr);
    QWidget* focusBack = nullptr;
    WhenModal([&](QWidget* window) {
      // Row 0 holds the titles, so row 1 is the single entry added above; Sub needs a selected
      // entry before it asks its question.
      dialog.Exceptions->UserSelectRow(1);
      QWidget* button = WidgetOf(*dialog.FindControl(opener.toStdString()));
      WhenModal(
          [&](QWidget* child) {
            // The question's No, or Esc in the entry dialog: nothing changes.
            if (auto* box = qobject_cast<QMessageBox*>(child)) QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            else QTest::keyClick(child, Qt::Key_Escape);
            WhenModal([&](QWidget* back) {
              // The window's own focus, which it has whenever it is active (offscreen, no
              // window manager activates it again).
              focusBack = back->focusWidget();
              QTest::keyClick(back, Qt::Key_Escape);
            });
          },
          window);
      // By keys the button itself has the focus when the child window opens. By mouse the list is
      // given the focus first, and the click on the button must leave it there.
      if (byKeys) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
      } else {
        WidgetOf(*dialog.Exceptions)->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(button, Qt::LeftButton);
      }
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::Cancel);
    // Still null if the last step never ran, so a sequence that stopped early fails here. The
    // dialog object is alive, so its widgets can be compared by pointer.
    QVERIFY(focusBack);
    QCOMPARE(focusBack, WidgetOf(*dialog.FindControl(focusAfter.toStdString())));
  }

  void theFileDialogsAnswerGoesIntoTheList() {
    chosenFile_ = "/projects/Lib.dpr";
    options::TOptionsForm dialog(nullptr, nullptr);
    WhenModal([&](QWidget* window) {
      dialog.Big->SetActivePageIndex(1);
      // The callback from init answers at once without opening a window, so the click returns and
      // Return can follow directly, with no nested WhenModal.
      QTest::mouseClick(WidgetOf(*dialog.Add2), Qt::LeftButton);
      QTest::keyClick(window, Qt::Key_Return);
    });
    QCOMPARE(dialog.ShowModal(), TModalResult::OK);
    QCOMPARE(seenTitle_, std::string("Open DLL"));
    QCOMPARE(options::RealDLLString->Count(), 1);
    QCOMPARE(options::RealDLLString->Get(0), std::string("/projects/Lib.dpr"));
  }

 private:
  // The answer the file dialog callback gives; init clears it.
  std::optional<std::string> chosenFile_;
  // The title of the last file dialog asked for.
  std::string seenTitle_;
  // Declared before installed_, so that on destruction the installation goes before the backend it
  // refers to.
  std::unique_ptr<forms::Backend> backend_;
  std::unique_ptr<forms::ScopedBackend> installed_;
};

// Supplies main with a QApplication. The .moc file is included below because a class with Q_OBJECT
// is defined in this source file.
QTEST_MAIN(DialogsWiring)
#include "dialogs_wiring_test.moc"
