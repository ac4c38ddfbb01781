#include "Unit5.h"

#include "PasswordEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TForm5::TForm5(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("AUTENTIFICARE"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("Parola"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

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

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("ESC - Renunt"));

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body);
    layout->addWidget(StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setMinimumWidth(260);
}

bool TForm5::InputQuery2(const QString& caption, const QString& prompt, QString& value) {
    setWindowTitle(caption);
    Label1->setText(prompt);
    Edit1->clear();
    Edit1->setFocus();
    const bool verified = exec() == QDialog::Accepted;
    if (verified)
        value = Edit1->text();
    Edit1->clear();
    return verified;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Edit1KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::Edit1KeyDown(QKeyEvent*) {
    BitBtn1->setFocus(Qt::TabFocusReason);
}

void TForm5::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

void TForm5::FormKeyDown(QKeyEvent* event) {
    // Enter acts only on the focused button, which handles it itself; it never stands for a
    // default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
