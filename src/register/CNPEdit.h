#pragma once

#include <QDate>
#include <QLineEdit>
#include <QTimer>

// The entry field of a personal numeric code. Read-only for the ordinary typing path (no
// typed character, paste, cut or drop reaches the text); digits, Backspace and Delete change
// it through KeyDown, so that it only ever holds what the clerk typed digit by digit or what
// was assigned from code. textChanged is the change event: it fires for every text that
// differs from the one before, also for the intermediate ones of a single key. An event filter
// (the person form's Enter handling) sees each key before KeyDown and may consume it.
//
// Assigning a text longer than 13 characters keeps its first 13, as any line edit with a
// maximum length does; the person table's column holds no more.
class TCNPEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool Corect READ Corect)
    Q_PROPERTY(QString Sex READ Sex)
    Q_PROPERTY(QDate NascutLa READ NascutLa)
    Q_PROPERTY(bool AcceptGol READ AcceptGol WRITE setAcceptGol)

public:
    explicit TCNPEdit(QWidget* owner = nullptr);

    bool Corect() const;
    QString Sex() const;
    QDate NascutLa() const;

    bool AcceptGol() const { return acceptGol_; }
    void setAcceptGol(bool accept) { acceptGol_ = accept; }

    // The key handling, over Windows key codes (8 Backspace, 46 Delete, 48-57 digits, 96-105
    // keypad digits). A keypad digit is turned into the main-keyboard digit in `key`; the code
    // is otherwise left as it came.
    void KeyDown(quint16& key, Qt::KeyboardModifiers shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool deleteSelection();
    void restartCaret();

    bool acceptGol_ = false;
    // A read-only line edit draws no caret, yet Backspace and Delete here act at the caret.
    QTimer caretBlink_;
    bool caretShown_ = false;
};
