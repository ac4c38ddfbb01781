#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types `text` key by key, each key carrying its character; unlike QTest::keyClicks it also
// types letters beyond Latin-1 (Ţ, ș).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}
