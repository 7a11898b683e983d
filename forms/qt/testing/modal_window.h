// What the QtTest tests of forms on the Qt backend share: acting on a modal window from inside
// its modal loop, and never leaving one running when a check fails.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace forms::qt::test {

// Closes every window still open, so that a failed check cannot leave a modal loop running.
inline void CloseWindows() {
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) modal->hide();
  }
}

// Runs `action` on the modal window that shows up above `below`, once it is visible and active:
// before the window is active, focus set on one of its widgets is only noted for later, and keys
// go nowhere (the platform activates a new window a moment after showing it, later still on a
// slow or busy machine).
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* below = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, below, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == below || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    if (!QTest::qWaitForWindowActive(modal)) QWARN("the modal window did not become active");
    action(modal);
    if (QTest::currentTestFailed()) CloseWindows();
  });
  timer->start(5);
}

}  // namespace forms::qt::test
