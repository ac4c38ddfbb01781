/*
 * Builds the administration dialog and carries out what is done in it. A new password goes from
 * the two edits through a comparison and PasswordHash::make to the machine record, written by way
 * of Form1. The check box goes straight to Form1->AccessGranted and out again as accessChanged.
 * Enter inside an edit is caught by an event filter, while keys that reach the window itself go
 * through FormKeyDown. Hiding the window empties both edits.
 */
#include "Unit4.h"

#include "AccessWindow.h"
#include "PasswordEdit.h"
#include "access/core/PasswordHash.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "store/MachineRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using norvix::platform::FlatSpeedButton;

using norvix::access::isEnter;
using norvix::access::PasswordHash;

namespace {

// The length limit applies to typed and pasted text alike: at 32 characters the edit takes no
// more.
QLineEdit* newPasswordEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(norvix::access::passwordMaxLength);
    norvix::access::makePasswordEdit(edit);
    return edit;
}

FlatSpeedButton* newSpeedButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new FlatSpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGlyphPlacement(FlatSpeedButton::GlyphPlacement::Left);
    button->setColors(QColor(0x3A, 0x4A, 0x9A), QColor(0x52, 0x66, 0xC4), Qt::white);
    button->setBorderColor(QColor(0x8A, 0x9A, 0xE0));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(130, 28);
    return button;
}

} // namespace

// The window keeps pointers to start and messages without owning them; both must outlive it.
TForm4::TForm4(TForm1& start, TErori& messages, QWidget* parent)
    : QDialog(parent)
    , Form1(&start)
    , Erori(&messages) {
    norvix::access::makeFixedDialog(this, QStringLiteral("Form4"),
                                    QStringLiteral("Administrator program"));

    GroupBox1 = new QGroupBox(QStringLiteral(" Schimbare parola  "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setToolTip(QStringLiteral("Schimbarea parolei administrator."));

    Label1 = new QLabel(QStringLiteral("Parola noua"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = newPasswordEdit("Edit1", GroupBox1);
    Label1->setBuddy(Edit1);

    Label2 = new QLabel(QStringLiteral("Inca odata"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = newPasswordEdit("Edit2", GroupBox1);
    Label2->setBuddy(Edit2);

    BitBtn1 = new QPushButton(QStringLiteral("&Schimba parola"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TForm4::BitBtn1Click);

    CheckBox1 = new QCheckBox(QStringLiteral("Acces in program"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QStringLiteral("Va da dreptul de a modifica date."));
    // toggled, unlike clicked, also fires when code changes the box, as Admission does on granting
    // access.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm4::CheckBox1Click);

    LbSpeedButton1 = newSpeedButton("LbSpeedButton1", QStringLiteral("Salveaza si inchide"), this);
    connect(LbSpeedButton1, &FlatSpeedButton::clicked, this, &TForm4::LbSpeedButton1Click);

    LbSpeedButton2 = newSpeedButton("LbSpeedButton2", QStringLiteral("Renunt"), this);
    connect(LbSpeedButton2, &FlatSpeedButton::clicked, this, &TForm4::SpeedButton2Click);

    StatusBar1 = norvix::access::newKeyHintBar(QStringLiteral("ESC - Renunta si inchide"), this);

    // The filter sees a key before the edit does, which lets Enter be taken over without
    // subclassing QLineEdit.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(Label1, 0, 0);
    group->addWidget(Edit1, 0, 1);
    group->addWidget(Label2, 1, 0);
    group->addWidget(Edit2, 1, 1);
    group->addWidget(BitBtn1, 2, 1, Qt::AlignRight);
    Edit1->setMinimumWidth(220);

    // This row and the body below are made without a parent; addLayout hands each to the layout
    // that encloses it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(LbSpeedButton1);
    buttons->addWidget(LbSpeedButton2);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 8);
    body->addWidget(GroupBox1);
    body->addSpacing(6);
    body->addWidget(CheckBox1, 0, Qt::AlignLeft);
    body->addSpacing(6);
    body->addLayout(buttons);

    norvix::access::layOutAboveStatusBar(this, body, StatusBar1);
}

// Passes on the std::runtime_error of make(); encoded is then left unchanged.
void TForm4::CodeazaStr(const QString& text, QString& encoded) {
    encoded = PasswordHash::make(text);
}

// Checks run from cheap to final: the two texts must agree, an empty pair is a request to remove
// the password, and only then is a hash made and written.
void TForm4::BitBtn1Click() {
    if (Edit1->text() != Edit2->text()) {
        Erori->Mesaj(QStringLiteral("Eroare la completare"),
                     QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !"),
                     TErori::mbOK, TErori::mtError);
        QApplication::beep();
        return;
    }
    // The texts are equal by now, so testing one edit covers both.
    if (Edit1->text().isEmpty()) {
        const int answer = Erori->Mesaj(
            QStringLiteral("Eroare la completare"),
            QStringLiteral("ATENTIE !\r\nDoriti sa dezactivati parola de administrator?"),
            TErori::mbYes | TErori::mbNo, TErori::mtWarning);
        // Admission::Run takes an empty stored value as "no password". Closing the question
        // without an answer gives mrCancel, which leaves the record as it is, just like "NU".
        if (answer == TErori::mrYes)
            Form1->WriteRegistryValue(norvix::store::machinerecord::passwordName, QString());
        return;
    }
    QString encoded;
    // Hashing comes before the write, so a failure to make the hash leaves the old password in
    // force.
    CodeazaStr(Edit1->text(), encoded);
    Form1->WriteRegistryValue(norvix::store::machinerecord::passwordName, encoded);
    Erori->Mesaj(QStringLiteral("Confirmare"), QStringLiteral("Parola a fost schimbata cu succes!"),
                 TErori::mbOK, TErori::mtInformation);
    // The window stays open after a change, so the edits are emptied here and not left to
    // hideEvent.
    Edit1->clear();
    Edit2->clear();
}

// Reached from the toggled signal and directly from Admission::grantAccess, so it may run twice in
// a row with the same state. It reads the box instead of flipping the flag, which makes the repeat
// harmless to the flag. The flag is set first because receivers of accessChanged may look at it.
void TForm4::CheckBox1Click() {
    Form1->AccessGranted = CheckBox1->isChecked();
    emit accessChanged(Form1->AccessGranted);
}

void TForm4::LbSpeedButton1Click() {
    close();
}

void TForm4::SpeedButton2Click() {
    close();
}

// Returning true ends the key's journey: neither the edit nor the dialog sees that Enter. Other
// keys and events continue to the base class.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Edit1 && isEnter(key)) {
            Edit1KeyDown(key);
            return true;
        }
        if (watched == Edit2 && isEnter(key)) {
            Edit2KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With the Tab reason QLineEdit selects its whole text, so typing replaces what the second edit
// held.
void TForm4::Edit1KeyDown(QKeyEvent*) {
    Edit2->setFocus(Qt::TabFocusReason);
}

// click() emits clicked, so Enter in the second edit takes the same path as pressing the button
// with the mouse.
void TForm4::Edit2KeyDown(QKeyEvent*) {
    BitBtn1->click();
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

void TForm4::FormKeyDown(QKeyEvent* event) {
    // Enter acts only on the focused button, which handles it itself; this window has no
    // default button.
    if (isEnter(event))
        return;
    // Escape leaves through close(), as both speed buttons do, so the three exits share one
    // course.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing hides the dialog, whichever key or button asked for it, so clearing here serves every
// exit.
void TForm4::hideEvent(QHideEvent* event) {
    // A password typed but not stored does not wait in the edits for the next opening.
    Edit1->clear();
    Edit2->clear();
    QDialog::hideEvent(event);
}
