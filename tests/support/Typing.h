#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Types `text` key by key, each key carrying its character; unlike QTest::keyClicks it also
// types letters beyond Latin-1 (Ţ, ș).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// Types `text` at the keyboard of `window`: each key goes where the window system sends it,
// to the focused field or to a list that is open over it.
inline void typeAtKeyboard(QWindow* window, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}
