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

// Runs `action` on the modal window that shows up above `below`, once it is visible.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* below = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, below, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == below || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(modal);
    if (QTest::currentTestFailed()) CloseWindows();
  });
  timer->start(5);
}

}  // namespace forms::qt::test
