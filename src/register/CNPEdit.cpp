/*
 * Keeps a line edit read-only and changes its text through a key path of its own. keyPressEvent
 * turns a Qt key into a Windows key code; digits, Backspace and Delete go to KeyDown, and the rest
 * goes to QLineEdit. KeyDown edits a copy of the text, assigns it and puts the caret back. Corect,
 * Sex and NascutLa are worked out by CnpCode from the current text at each call. The caret is
 * painted here too, with a timer and the focus events switching caretShown_.
 */
#include "CNPEdit.h"

#include "platform/widgets/KeyCodes.h"
#include "register/core/CnpCode.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

using norvix::registering::CnpCode;

namespace {

namespace keys = norvix::platform::keys;

// The Windows key code of the keys that KeyDown acts on, 0 for every other key.
quint16 windowsKeyCode(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return keys::backspace;
    if (key == Qt::Key_Delete)
        return keys::deleteKey;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Key 5 gives digit 5, which becomes 101 from the keypad and 53 from the main keyboard.
        const quint16 digit = static_cast<quint16>(key - Qt::Key_0);
        return (event->modifiers() & Qt::KeypadModifier) ? keys::keypad0 + digit
                                                         : keys::digit0 + digit;
    }
    return 0;
}

} // namespace

TCNPEdit::TCNPEdit(QWidget* owner)
    : QLineEdit(owner) {
    setMaxLength(CnpCode::Length);
    setReadOnly(true);
#ifndef QT_NO_CURSOR
    setCursor(Qt::IBeamCursor);
#endif
    // No flash time means a caret that does not blink.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The interval is half a cycle: a flash time of 1000 ms shows the caret for 500 ms and hides
    // it for 500 ms.
    caretBlink_.setInterval(flash / 2);
    connect(&caretBlink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        update();
    });
    // Show the caret at once at its new place, as an editable field does.
    connect(this, &QLineEdit::cursorPositionChanged, this, &TCNPEdit::restartCaret);
}

bool TCNPEdit::Corect() const {
    return CnpCode::Corect(text(), acceptGol_);
}

QString TCNPEdit::Sex() const {
    return CnpCode::Sex(text());
}

QDate TCNPEdit::NascutLa() const {
    return CnpCode::NascutLa(text());
}

// Returns whether anything was removed, so that Backspace and Delete stop after removing a
// selection. The start is read first because setText drops the selection and moves the caret to
// the end.
bool TCNPEdit::deleteSelection() {
    if (!hasSelectedText())
        return false;
    const int start = selectionStart();
    QString changed = text();
    changed.remove(start, selectedText().size());
    setText(changed);
    setCursorPosition(start);
    return true;
}

void TCNPEdit::KeyDown(quint16& key, Qt::KeyboardModifiers) {
    // Keypad 5 arrives as 101 and becomes 101 - 96 + 48 = 53. As key is a reference, the caller
    // sees the changed code.
    if (key >= keys::keypad0 && key <= keys::keypad9)
        key = key - keys::keypad0 + keys::digit0;

    if (key == keys::backspace) {
        if (deleteSelection())
            return;
        const int caret = cursorPosition();
        if (caret > 0) {
            QString changed = text();
            changed.remove(caret - 1, 1);
            setText(changed);
            setCursorPosition(caret - 1);
        }
    } else if (key == keys::deleteKey) {
        if (deleteSelection())
            return;
        const int caret = cursorPosition();
        QString changed = text();
        if (caret >= changed.size())
            return;
        changed.remove(caret, 1);
        setText(changed);
        setCursorPosition(caret);
    } else if (key >= keys::digit0 && key <= keys::digit9) {
        // Removing the selection first makes room, so a digit can replace part of a full code.
        deleteSelection();
        // A lone 0 is a false start: no code begins with it.
        if (text() == QLatin1String("0"))
            setText(QString());
        QString changed = text();
        // Without this check an insertion in the middle of a full code would push its last digit
        // out, since setText cuts at the maximum length.
        if (changed.size() >= maxLength())
            return;
        const int caret = cursorPosition();
        // No digit goes in directly before a minus sign: with "-12" and the caret at 0 the key
        // does nothing.
        if (!changed.isEmpty() && caret < changed.size() && changed[caret] == QLatin1Char('-'))
            return;
        // The codes 48 to 57 are also the character codes of '0' to '9', so the key converts
        // directly.
        changed.insert(caret, QChar(key));
        setText(changed);
        setCursorPosition(caret + 1);
    }
}

void TCNPEdit::keyPressEvent(QKeyEvent* event) {
    quint16 key = windowsKeyCode(event);
    if (key == 0) {
        // Caret movement, selection and copying; the read-only edit refuses the rest.
        QLineEdit::keyPressEvent(event);
        return;
    }
    KeyDown(key, event->modifiers());
    event->accept();
}

void TCNPEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !caretShown_ || hasSelectedText())
        return;
    QPainter painter(this);
    const QRect caret = cursorRect();
    const int x = caret.center().x();
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(x, caret.top(), x, caret.bottom());
}

void TCNPEdit::restartCaret() {
    if (!hasFocus())
        return;
    caretShown_ = true;
    // Starting a running timer begins its interval anew, so the caret stays visible for a full
    // phase after each move. With an interval of 0 it is shown steadily.
    if (caretBlink_.interval() > 0)
        caretBlink_.start();
    update();
}

void TCNPEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restartCaret();
}

void TCNPEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    caretBlink_.stop();
    caretShown_ = false;
    update();
}
