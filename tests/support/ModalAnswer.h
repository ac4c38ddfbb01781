#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

// Drives a modal window as the clerk would: once it is up, `act` runs on it. When no modal
// window comes, `act` gets null, so that a test can record it.
inline void whenModal(std::function<void(QWidget*)> act, int tries = 300) {
    QTimer::singleShot(tries == 300 ? 0 : 10, [act = std::move(act), tries]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else if (tries > 0)
            whenModal(std::move(act), tries - 1);
        else
            act(nullptr);
    });
}

// A key as the window system delivers it: to the window, which hands it to its focus.
inline void pressKey(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}

inline void pressEscape(QWidget* window) {
    pressKey(window, Qt::Key_Escape);
}

// The close box, the system menu's Close and Alt+F4 all reach the program as the window
// system's request to close the window.
inline void closeFromWindowSystem(QWidget* window) {
    window->windowHandle()->close();
}

inline void clickChild(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}
