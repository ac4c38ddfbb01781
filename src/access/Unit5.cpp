/*
 * Asks for a password in a modal dialog and returns the typed text to the caller; it does no
 * comparison itself. InputQuery2 dresses the window, runs it and copies the text out on
 * acceptance. One button accepts and the other rejects, as Escape does, while Enter in the edit
 * only moves the focus to the accepting button.
 */
#include "Unit5.h"

#include "AccessWindow.h"
#include "PasswordEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm5::TForm5(QWidget* parent)
    : QDialog(parent) {
    norvix::access::makeFixedDialog(this, QStringLiteral("Form5"), QStringLiteral("AUTENTIFICARE"));

    Label1 = new QLabel(QStringLiteral("Parola"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    // No length limit is set here, so a longer text than the administration window takes is handed
    // over whole and not cut to one that might match.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    norvix::access::makePasswordEdit(Edit1);
    Edit1->installEventFilter(this);
    Label1->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("Verifica"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Verifica Parola."));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    BitBtn2 = new QPushButton(QStringLiteral("Renunt"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Renunt la autentificare."));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    StatusBar1 = norvix::access::newKeyHintBar(QStringLiteral("ESC - Renunt"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    body->addWidget(Label1);
    body->addWidget(Edit1);
    body->addSpacing(8);
    body->addLayout(buttons);

    norvix::access::layOutAboveStatusBar(this, body, StatusBar1);
    // Works although the layout is already in place, because its size constraint follows the size
    // hint.
    Edit1->setMinimumWidth(260);
}

// The dialog object is reused, so each call must set the texts, the edit and the focus afresh.
bool TForm5::InputQuery2(const QString& caption, const QString& prompt, QString& value) {
    setWindowTitle(caption);
    Label1->setText(prompt);
    Edit1->clear();
    Edit1->setFocus();
    const bool verified = exec() == QDialog::Accepted;
    // The copy has to be made before the edit is cleared below; clearing on both outcomes keeps
    // the text from staying in the hidden window.
    if (verified)
        value = Edit1->text();
    Edit1->clear();
    return verified;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (norvix::access::isEnter(key)) {
            // The key is consumed here, so this one press cannot also act on the button that
            // receives the focus.
            Edit1KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checking the password by keyboard therefore takes two presses of Enter: one to reach "Verifica",
// one to press it.
void TForm5::Edit1KeyDown(QKeyEvent*) {
    BitBtn1->setFocus(Qt::TabFocusReason);
}

void TForm5::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

void TForm5::FormKeyDown(QKeyEvent* event) {
    // Enter acts only on the focused button, which handles it itself; it never stands for a
    // default button.
    if (norvix::access::isEnter(event))
        return;
    if (event->key() == Qt::Key_Escape) {
        // Ends exec() with Rejected, so InputQuery2 gives false.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
