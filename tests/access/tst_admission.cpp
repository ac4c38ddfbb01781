/*
 * Drives the administrator's admission through the real windows: a press on the main window's
 * button leads to a warning, a password prompt or the administrator window, depending on the
 * stored record and on whether access is already granted. A ModalScript is set up before such a
 * press, because the modal windows are answered while the press is still being handled. The
 * outcome is then read from the access flag, the check box, the look of the main window and the
 * stored record. Tests share the global windows and one record file, so both are renewed around
 * every test and every data row.
 */
#include "CliRunner.h"
#include "ModalScript.h"
#include "ProgramFolderFixture.h"
#include "Typing.h"
#include "access/Unit4.h"
#include "access/Unit5.h"
#include "access/core/PasswordHash.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "program/Unit3.h"
#include "program/Windows.h"
#include "store/MachineRecord.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

using norvix::access::PasswordHash;
namespace machinerecord = norvix::store::machinerecord;

namespace {

// The program's windows for the running test, made as the program entry makes them.
std::unique_ptr<norvix::program::Windows> windows;

// Compared as a whole, so the leading spaces and the line break are part of what the dialog must
// show.
const QString noPasswordText = QStringLiteral("        ATENTIE!\nNu aveti nici o parola!");

// Reads the record anew at each call, so a test sees what a window or another process has just
// written.
QString stored() {
    return machinerecord::read(machinerecord::passwordName);
}

// Puts a password in place without going through the administrator window, so neither its length
// limit nor its messages take part. An empty password is written as an empty value and is never
// hashed.
void store(const QString& password) {
    machinerecord::write(machinerecord::passwordName,
                         password.isEmpty() ? QString() : PasswordHash::make(password));
}

// The file that stands for the machine record off Windows.
QString recordFile() {
    // The QSettings object is made only to ask where its file lies. Scope, format and both names
    // must match those the machine record uses, or the tests would clear and inspect a different
    // file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                     QStringLiteral("30"))
        .fileName();
}

// The callers read results right after this returns, so they rely on the click coming back only
// when the modal windows it opened are closed. Steps of a script must therefore be queued before
// the call.
void pressAdministrare() {
    QTest::mouseClick(windows->Form3->MButAdm, Qt::LeftButton);
}

// Granted shows in three places at once: both buttons enabled and the picture of Image1 on the
// administrator button. Pictures are compared by their pixels, not by object.
bool shownGranted() {
    return windows->Form3->MBut1->isEnabled() && windows->Form3->MBut3->isEnabled() &&
           windows->Form3->MButAdm->glyph().toImage() == windows->Form3->Image1->pixmap().toImage();
}

// Not the mere opposite of shownGranted: both buttons must be disabled and the picture must be
// that of Image2. A half-switched window, say with one button enabled, fails both checks.
bool shownWithdrawn() {
    return !windows->Form3->MBut1->isEnabled() && !windows->Form3->MBut3->isEnabled() &&
           windows->Form3->MButAdm->glyph().toImage() == windows->Form3->Image2->pixmap().toImage();
}

// The no-password admission, answered with OK.
void admitWithoutPassword() {
    // Works only while no password is stored and access is withdrawn. With a password the press
    // would bring up Form5 instead of the warning, and with access granted it would open Form4;
    // either would be closed as a stray and fail the check on the script.
    ModalScript script;
    script.then(QStringLiteral("Erori"), [](QWidget* w) { clickButton(w, "BE4"); });
    pressAdministrare();
    QVERIFY2(script.played(), qPrintable(script.report()));
    QVERIFY(windows->Form1->AccessGranted);
}

// The ways a test leaves the password prompt. Button and Keyboard both end in "Verifica", by mouse
// or by Enter; Renunt and Escape both give up.
enum class Answer { Button, Keyboard, Renunt, Escape };

} // namespace

// Lets the enum travel through the test data tables as a column type. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(Answer)

class TestAdmission : public QObject {
    Q_OBJECT

    ProgramFolderFixture folder;

private slots:
    // Runs before each test and each data row. The record must be gone before the first press,
    // since most tests start from the state without a password.
    void init() {
        // Either a folder or a file may stand at this path. rmdir takes away only an empty folder
        // and remove only a file, so whichever is there goes and the other call does nothing.
        QDir().rmdir(recordFile());
        QFile::remove(recordFile());
        windows = std::make_unique<norvix::program::Windows>();
        windows->Form3->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows->Form3.get()));
    }

    // The windows go first, so the record is deleted only when none of them is left to use it.
    // Both kinds of removal are needed here too, because unreadableRecordRefuses leaves a folder
    // at the path.
    void cleanup() {
        windows.reset();
        QDir().rmdir(recordFile());
        QFile::remove(recordFile());
    }

    void windowsAsDesigned() {
        QCOMPARE(windows->Form4->windowTitle(), QStringLiteral("Administrator program"));
        QCOMPARE(windows->Form4->GroupBox1->title(), QStringLiteral(" Schimbare parola  "));
        QCOMPARE(windows->Form4->GroupBox1->toolTip(),
                 QStringLiteral("Schimbarea parolei administrator."));
        QCOMPARE(windows->Form4->Label1->text(), QStringLiteral("Parola noua"));
        QCOMPARE(windows->Form4->Label2->text(), QStringLiteral("Inca odata"));
        // Both edits stop at 32 characters; the row "typing stops at 32" of passwordChange relies
        // on this limit.
        for (QLineEdit* edit : {windows->Form4->Edit1, windows->Form4->Edit2}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->maxLength(), 32);
        }
        QCOMPARE(windows->Form4->BitBtn1->text(), QStringLiteral("&Schimba parola"));
        QCOMPARE(windows->Form4->CheckBox1->text(), QStringLiteral("Acces in program"));
        QCOMPARE(windows->Form4->CheckBox1->toolTip(),
                 QStringLiteral("Va da dreptul de a modifica date."));
        QVERIFY(!windows->Form4->CheckBox1->isChecked());
        QCOMPARE(windows->Form4->LbSpeedButton1->text(), QStringLiteral("Salveaza si inchide"));
        QCOMPARE(windows->Form4->LbSpeedButton2->text(), QStringLiteral("Renunt"));
        QCOMPARE(windows->Form4->StatusBar1->currentMessage(),
                 QStringLiteral("ESC - Renunta si inchide"));

        QCOMPARE(windows->Form5->Edit1->echoMode(), QLineEdit::Password);
        // 32767 is the default of QLineEdit. Without a shorter limit, a 33-character entry reaches
        // the check whole and is refused, instead of being cut to 32 characters that would match.
        QCOMPARE(windows->Form5->Edit1->maxLength(), 32767); // no limit of its own
        QCOMPARE(windows->Form5->BitBtn1->text(), QStringLiteral("Verifica"));
        QCOMPARE(windows->Form5->BitBtn1->toolTip(), QStringLiteral("Verifica Parola."));
        QCOMPARE(windows->Form5->BitBtn2->text(), QStringLiteral("Renunt"));
        QCOMPARE(windows->Form5->BitBtn2->toolTip(), QStringLiteral("Renunt la autentificare."));
        QCOMPARE(windows->Form5->StatusBar1->currentMessage(), QStringLiteral("ESC - Renunt"));

        // Windows that have just been made start without access, in the look as well as in the
        // flag.
        QVERIFY(shownWithdrawn());
        QVERIFY(!windows->Form1->AccessGranted);
    }

    // Two presses with different results: the first shows the warning and grants access but leaves
    // Form4 closed, the second finds access granted and opens Form4 at once.
    void noPasswordWarnsThenGrantsThenOpensTheWindow() {
        ShownMessage shown;
        {
            // The inner scope ends this script and its timer before the second one starts, so only
            // one script at a time answers windows.
            ModalScript script;
            script.then(QStringLiteral("Erori"), [&](QWidget* w) {
                shown = readMessage(w);
                QVERIFY(shownWithdrawn()); // granted only once the warning is read
                clickButton(w, "BE4");
            });
            pressAdministrare();
            QVERIFY2(script.played(), qPrintable(script.report()));
        }
        QCOMPARE(shown.caption, QStringLiteral("Atentie !"));
        QCOMPARE(shown.heading, QStringLiteral("Administrare"));
        QCOMPARE(shown.text, noPasswordText);
        QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(windows->Form1->AccessGranted);
        QVERIFY(windows->Form4->CheckBox1->isChecked());
        QVERIFY(shownGranted());
        // The admission only grants; the administrator window needs a press of its own.
        QVERIFY(!windows->Form4->isVisible());

        // Starts as false, so the check below also fails if the step never ran.
        bool checkedInside = false;
        ModalScript script;
        script.then(QStringLiteral("Form4"), [&](QWidget* w) {
            checkedInside = windows->Form4->CheckBox1->isChecked();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));
        QVERIFY(checkedInside);
        // Leaving Form4 with Escape does not take back the access.
        QVERIFY(windows->Form1->AccessGranted);
        QVERIFY(shownGranted());
    }

    // The columns granted and refused are separate because giving up is neither: the rows "Renunt"
    // and "Escape" expect no access and no error message, although the right password was typed.
    void passwordPrompt_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("refused");
        const QString max(32, QLatin1Char('z'));
        QTest::newRow("right") << "Primarie7"
                               << "Primarie7" << Answer::Button << true << false;
        QTest::newRow("right, Enter twice") << "Primarie7"
                                            << "Primarie7" << Answer::Keyboard << true << false;
        QTest::newRow("wrong") << "Primarie7"
                               << "Primarie8" << Answer::Button << false << true;
        QTest::newRow("letter case") << "Primarie7"
                                     << "primarie7" << Answer::Button << false << true;
        QTest::newRow("capitals") << "Primarie7"
                                  << "PRIMARIE7" << Answer::Keyboard << false << true;
        QTest::newRow("nothing typed") << "Primarie7"
                                       << "" << Answer::Button << false << true;
        QTest::newRow("32 characters") << max << max << Answer::Button << true << false;
        // 33 characters typed against 32 stored, the first 32 being equal. The row passes only if
        // the whole entry is compared.
        QTest::newRow("longer than the 32 stored")
            << max << (max + QLatin1Char('z')) << Answer::Button << false << true;
        QTest::newRow("Renunt") << "Primarie7"
                                << "Primarie7" << Answer::Renunt << false << false;
        QTest::newRow("Escape") << "Primarie7"
                                << "Primarie7" << Answer::Escape << false << false;
    }

    void passwordPrompt() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(Answer, answer);
        QFETCH(bool, granted);
        QFETCH(bool, refused);
        store(password);
        // Left over from an earlier use: every use sets its own.
        windows->Form5->setWindowTitle(QStringLiteral("AUTENTIFICARE"));
        // Must be gone when the prompt opens; editAtStart records what the edit holds before the
        // test types.
        windows->Form5->Edit1->setText(QStringLiteral("ramas"));

        QString caption, prompt, editAtStart;
        ShownMessage shown;
        ModalScript script;
        // The step runs while Form5 is the active modal window, so title, label and edit are
        // captured as the clerk would see them, before any typing.
        script.then(QStringLiteral("Form5"), [&](QWidget* w) {
            caption = w->windowTitle();
            prompt = windows->Form5->Label1->text();
            editAtStart = windows->Form5->Edit1->text();
            typeText(windows->Form5->Edit1, typed);
            switch (answer) {
            case Answer::Button:
                clickButton(w, "BitBtn1");
                break;
            case Answer::Keyboard:
                QTest::keyClick(windows->Form5->Edit1, Qt::Key_Return);
                // Enter in the edit only moves to "Verifica".
                QVERIFY(w->isVisible());
                // Checks that the first Enter verified nothing and only moved the focus. The
                // second Enter is sent to the button itself and does the verifying.
                QCOMPARE(QApplication::focusWidget(), windows->Form5->BitBtn1);
                QTest::keyClick(windows->Form5->BitBtn1, Qt::Key_Return);
                break;
            case Answer::Renunt:
                clickButton(w, "BitBtn2");
                break;
            case Answer::Escape:
                QTest::keyClick(windows->Form5->Edit1, Qt::Key_Escape);
                break;
            }
        });
        // The message step is queued only for rows that expect a refusal. In the other rows an
        // "Erori" window would be a stray, and script.played() would fail.
        if (refused)
            script.then(QStringLiteral("Erori"), [&](QWidget* w) {
                shown = readMessage(w);
                // Access must still be withdrawn while the message is up, not only after it is
                // closed.
                QVERIFY(shownWithdrawn());
                clickButton(w, "BE4");
            });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));

        QCOMPARE(caption, QStringLiteral("IDENTIFICARE ADMIN"));
        QCOMPARE(prompt, QStringLiteral("PAROLA :"));
        QCOMPARE(editAtStart, QString());
        // The prompt keeps nothing of what was typed, whichever way it was left.
        QVERIFY(windows->Form5->Edit1->text().isEmpty());
        // The flag, the check box and the main window must agree in every row, so a change that
        // updates only one of them is caught.
        QCOMPARE(windows->Form1->AccessGranted, granted);
        QCOMPARE(windows->Form4->CheckBox1->isChecked(), granted);
        QVERIFY(granted ? shownGranted() : shownWithdrawn());
        QVERIFY(!windows->Form4->isVisible());
        if (refused) {
            QCOMPARE(shown.caption, QStringLiteral("Eroare"));
            QCOMPARE(shown.heading, QStringLiteral("Greseala!"));
            QCOMPARE(shown.text, QStringLiteral("PAROLA INCORECTA !"));
            QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
        }
    }

    // The value column is what the caller's string holds afterwards: the typed text after
    // "Verifica", the caller's own text after giving up.
    void promptHandsBackOnlyWhatIsVerified_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("value");
        QTest::newRow("Verifica") << Answer::Button << true << "tastat";
        QTest::newRow("Renunt") << Answer::Renunt << false << "inainte";
        QTest::newRow("Escape") << Answer::Escape << false << "inainte";
    }

    // Calls the prompt directly, without the main window or a stored password. It shows that
    // InputQuery2 itself judges no password: it returns true for any text confirmed with
    // "Verifica", and the check is left to its caller.
    void promptHandsBackOnlyWhatIsVerified() {
        QFETCH(Answer, answer);
        QFETCH(bool, result);
        QFETCH(QString, value);
        ModalScript script;
        script.then(QStringLiteral("Form5"), [&](QWidget* w) {
            typeText(windows->Form5->Edit1, QStringLiteral("tastat"));
            if (answer == Answer::Button)
                clickButton(w, "BitBtn1");
            else if (answer == Answer::Renunt)
                clickButton(w, "BitBtn2");
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        // Goes in as a marker. If giving up overwrote or cleared the string, the comparison with
        // "inainte" would fail.
        QString typed = QStringLiteral("inainte");
        QCOMPARE(
            windows->Form5->InputQuery2(QStringLiteral("Titlu"), QStringLiteral("Text :"), typed),
            result);
        QVERIFY2(script.played(), qPrintable(script.report()));
        QCOMPARE(typed, value);
        QCOMPARE(windows->Form5->windowTitle(), QStringLiteral("Titlu"));
        QCOMPARE(windows->Form5->Label1->text(), QStringLiteral("Text :"));
    }

    // The check box acts at the click, not at the closing of Form4, so the state is captured while
    // the window is still open.
    void uncheckingWithdrawsAtOnce() {
        admitWithoutPassword();
        bool withdrawnWhileOpen = false;
        // Starts as true, the opposite of what is expected, so a step that never ran cannot pass
        // for a withdrawal.
        bool flagWhileOpen = true;
        {
            ModalScript script;
            script.then(QStringLiteral("Form4"), [&](QWidget* w) {
                QTest::mouseClick(windows->Form4->CheckBox1, Qt::LeftButton);
                // The visibility of Form4 is part of the condition: a withdrawal that came only
                // with closing would not count.
                withdrawnWhileOpen = shownWithdrawn() && w->isVisible();
                flagWhileOpen = windows->Form1->AccessGranted;
                clickButton(w, "LbSpeedButton1");
            });
            pressAdministrare();
            QVERIFY2(script.played(), qPrintable(script.report()));
        }
        QVERIFY(withdrawnWhileOpen);
        QVERIFY(!flagWhileOpen);
        // Checked again after closing with "Salveaza si inchide", which must not bring the access
        // back.
        QVERIFY(!windows->Form1->AccessGranted);
        QVERIFY(shownWithdrawn());

        // F1 stands for "Evidenta" and opens nothing now; the script closes any window that
        // comes up and notes it.
        {
            // A script without steps is a guard: any modal window it has to close is noted as a
            // stray, and played() turns false.
            ModalScript script;
            QTest::keyClick(windows->Form3.get(), Qt::Key_F1);
            QTest::qWait(50);
            QVERIFY2(script.played(), qPrintable(script.report()));
        }

        // Withdrawn is withdrawn: the next press goes through the admission again.
        admitWithoutPassword();
        QVERIFY(shownGranted());
    }

    // Each row gives the two entries, the answer to the message, the message expected and the
    // state afterwards. Only mismatched entries stay in the edits for correcting; the other
    // outcomes leave both edits empty.
    void passwordChange_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("reply"); // the button of the message dialog, or Escape
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("after"); // the password stored then, "-" for none
        QTest::addColumn<bool>("editsEmptied");

        // Must be the same password that passwordChange stores before it opens the window; rows
        // that change nothing expect to find it again.
        const QString old = QStringLiteral("Vechi1");
        const QString mismatch =
            QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !");
        const QString removal =
            QStringLiteral("ATENTIE !\nDoriti sa dezactivati parola de administrator?");
        const QString success = QStringLiteral("Parola a fost schimbata cu succes!");
        const QStringList ok{QStringLiteral("OK")};
        const QStringList yesNo{QStringLiteral("DA"), QStringLiteral("NU")};
        const QString heading = QStringLiteral("Eroare la completare");
        const QString max(32, QLatin1Char('q'));

        QTest::newRow("differ") << "Nou1"
                                << "Nou2"
                                << "BE4"
                                << "Eroare" << heading << mismatch << ok << old << false;
        QTest::newRow("letter case differs")
            << "Nou1"
            << "NOU1"
            << "BE4"
            << "Eroare" << heading << mismatch << ok << old << false;
        QTest::newRow("first only") << "Nou1"
                                    << ""
                                    << "BE4"
                                    << "Eroare" << heading << mismatch << ok << old << false;
        QTest::newRow("second only") << ""
                                     << "Nou1"
                                     << "BE4"
                                     << "Eroare" << heading << mismatch << ok << old << false;
        // Two empty entries ask for removal instead of counting as a new password. Only DA removes
        // it; the next two rows show that NU and Escape keep the old one.
        QTest::newRow("both empty, DA")
            << ""
            << ""
            << "BE1"
            << "Atentie !" << heading << removal << yesNo << "-" << true;
        QTest::newRow("both empty, NU")
            << ""
            << ""
            << "BE2"
            << "Atentie !" << heading << removal << yesNo << old << true;
        QTest::newRow("both empty, Escape")
            << ""
            << ""
            << "Escape"
            << "Atentie !" << heading << removal << yesNo << old << true;
        QTest::newRow("same twice") << "Nou1"
                                    << "Nou1"
                                    << "BE4"
                                    << "Informatie"
                                    << "Confirmare" << success << ok << "Nou1" << true;
        QTest::newRow("32 characters") << max << max << "BE4"
                                       << "Informatie"
                                       << "Confirmare" << success << ok << max << true;
        // The entries have 35 characters and differ only in the last three. Each edit keeps the
        // first 32, so both hold the same text, no mismatch is reported and the 32 characters
        // become the password.
        QTest::newRow("typing stops at 32") << (max + "rrr") << (max + "sss") << "BE4"
                                            << "Informatie"
                                            << "Confirmare" << success << ok << max << true;
    }

    // With access granted, as the window is only reached then.
    void passwordChange() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, reply);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        QFETCH(QString, after);
        QFETCH(bool, editsEmptied);
        // The order matters: access is granted while no password exists, and only then is the old
        // password stored. Stored first, it would make the press open the prompt instead of the
        // warning.
        admitWithoutPassword();
        store(QStringLiteral("Vechi1"));

        ShownMessage shown;
        QString firstAfter, secondAfter;
        ModalScript script;
        // The click on BitBtn1 opens the message dialog, which the next step answers while this
        // one waits inside the click. The edits are therefore read after the answer, once the
        // window has dealt with it.
        script.then(QStringLiteral("Form4"), [&](QWidget* w) {
            typeText(windows->Form4->Edit1, first);
            typeText(windows->Form4->Edit2, second);
            clickButton(w, "BitBtn1");
            firstAfter = windows->Form4->Edit1->text();
            secondAfter = windows->Form4->Edit2->text();
            // Leaves with "Renunt" in every row, which shows that a confirmed change is already
            // stored and is not undone by this button.
            clickButton(w, "LbSpeedButton2");
        });
        script.then(QStringLiteral("Erori"), [&](QWidget* w) {
            shown = readMessage(w);
            if (reply == QLatin1String("Escape"))
                QTest::keyClick(w, Qt::Key_Escape);
            else
                clickButton(w, qPrintable(reply));
        });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));

        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.heading, heading);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.buttons, buttons);
        if (after == QLatin1String("-")) {
            QCOMPARE(stored(), QString());
        } else {
            // An Argon2 string carries a salt, so the record is not compared with a second hash;
            // the password expected is verified against it.
            QVERIFY(stored().startsWith(QLatin1String("$argon2id$")));
            QVERIFY(PasswordHash::verify(after, stored()));
        }
        if (editsEmptied) {
            QCOMPARE(firstAfter, QString());
            QCOMPARE(secondAfter, QString());
        } else {
            // After a mismatch both entries stand as typed, so the clerk can correct one of them.
            QCOMPARE(firstAfter, first);
            QCOMPARE(secondAfter, second);
        }
        // Closing forgets whatever was typed; changing the password leaves the admission be.
        QVERIFY(windows->Form4->Edit1->text().isEmpty() && windows->Form4->Edit2->text().isEmpty());
        QVERIFY(windows->Form1->AccessGranted);
        QVERIFY(shownGranted());
    }

    // The administrator's walk: Enter from the first edit to the second, Enter to change,
    // Escape to leave.
    void keyboardOnly() {
        admitWithoutPassword();
        bool movedToSecond = false;
        bool closedByEscape = false;
        ShownMessage shown;
        ModalScript script;
        script.then(QStringLiteral("Form4"), [&](QWidget* w) {
            // Enter acts on the control that has the focus, so the walk has to begin in the first
            // edit.
            windows->Form4->Edit1->setFocus();
            typeText(windows->Form4->Edit1, QStringLiteral("Taina 9"));
            QTest::keyClick(windows->Form4->Edit1, Qt::Key_Return);
            movedToSecond = QApplication::focusWidget() == windows->Form4->Edit2;
            typeText(windows->Form4->Edit2, QStringLiteral("Taina 9"));
            // Key_Enter is the key of the numeric keypad, Key_Return the main one used above; the
            // window has to answer both. This press opens the confirmation, so the lines below run
            // only after the second step has closed it.
            QTest::keyClick(windows->Form4->Edit2, Qt::Key_Enter);
            // The focused control passes Escape on to the window.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr ? focused : w, Qt::Key_Escape);
            // Read inside the step, so it is Escape that closed the window and not the script's
            // watchdog.
            closedByEscape = !w->isVisible();
        });
        script.then(QStringLiteral("Erori"), [&](QWidget* w) {
            shown = readMessage(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));
        QVERIFY(movedToSecond);
        QVERIFY(closedByEscape);
        QCOMPARE(shown.heading, QStringLiteral("Confirmare"));
        // The password contains a space, which must survive the typing and the storing.
        QVERIFY(PasswordHash::verify(QStringLiteral("Taina 9"), stored()));
    }

    // What the window stores is checked by another process, and what that process stores is
    // let in by the window: one value, one hash, whichever side made it.
    void storedValueServesLaterRuns() {
        // The letters outside ASCII matter here: the window and the command line must turn them
        // into the same bytes before hashing, or one side would refuse what the other stored.
        admitWithoutPassword();
        ModalScript script;
        script.then(QStringLiteral("Form4"), [&](QWidget* w) {
            typeText(windows->Form4->Edit1, QStringLiteral("Ţară mică"));
            typeText(windows->Form4->Edit2, QStringLiteral("Ţară mică"));
            clickButton(w, "BitBtn1");
            clickButton(w, "LbSpeedButton1");
        });
        script.then(QStringLiteral("Erori"), [](QWidget* w) { clickButton(w, "BE4"); });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));

        // Pins the cost as well as the method: Argon2 counts m in KiB, so 65536 is 64 MiB, with
        // two passes and one lane. A change of these settings has to be made here too.
        QVERIFY(stored().startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")));
        // Reads the raw file rather than the machine record, to see what really lies on the disk.
        QFile file(recordFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        QVERIFY(onDisk.contains("$argon2id$"));
        QVERIFY(!onDisk.contains(QStringLiteral("Ţară mică").toUtf8()));

        const QStringList check{QStringLiteral("password"), QStringLiteral("check")};
        // Exit code 0 means the password matches and 1 that it does not. The second call differs
        // only in the case of its first letter.
        QCOMPARE(runCli(check, QStringLiteral("Ţară mică\n").toUtf8()).exitCode, 0);
        QCOMPARE(runCli(check, QStringLiteral("ţară mică\n").toUtf8()).exitCode, 1);

        // Setting a password takes it twice, one per line, like the two edits of the window. From
        // here on the record comes from the other process.
        QCOMPARE(
            runCli({QStringLiteral("password"), QStringLiteral("set")}, "Din linie\nDin linie\n")
                .exitCode,
            0);
        // Access is still granted from the start of the test, and a press would open Form4
        // directly. Unchecking the box withdraws it, so the next press has to ask for the
        // password.
        windows->Form4->CheckBox1->setChecked(false);
        QVERIFY(!windows->Form1->AccessGranted);
        ModalScript login;
        login.then(QStringLiteral("Form5"), [](QWidget* w) {
            typeText(windows->Form5->Edit1, QStringLiteral("Din linie"));
            clickButton(w, "BitBtn1");
        });
        pressAdministrare();
        QVERIFY2(login.played(), qPrintable(login.report()));
        QVERIFY(windows->Form1->AccessGranted);
    }

    // The two rows break the record at the two moments it is needed: when the press decides
    // whether to ask, and when the typed password is checked.
    void unreadableRecordRefuses_data() {
        QTest::addColumn<bool>("duringPrompt");
        QTest::newRow("before the prompt") << false;
        QTest::newRow("while the prompt is open") << true;
    }

    // A folder where the record's file should be: no one, root included, can read it as one.
    void unreadableRecordRefuses() {
        QFETCH(bool, duringPrompt);
        store(QStringLiteral("Primarie7"));
        // Turns the record's file into a folder of the same path. The file has to exist at that
        // moment, so the password is stored first.
        const auto breakRecord = [] {
            QVERIFY(QFile::remove(recordFile()));
            QVERIFY(QDir().mkpath(recordFile()));
        };
        // Broken this early, the record stops the press before any prompt, and the error message
        // is the only window expected.
        if (!duringPrompt)
            breakRecord();

        ShownMessage shown;
        ModalScript script;
        if (duringPrompt)
            script.then(QStringLiteral("Form5"), [&](QWidget* w) {
                // The password typed is the right one, so a refusal shows that the record is read
                // again at "Verifica" rather than kept from the opening of the prompt.
                typeText(windows->Form5->Edit1, QStringLiteral("Primarie7"));
                breakRecord();
                clickButton(w, "BitBtn1");
            });
        script.then(QStringLiteral("Erori"), [&](QWidget* w) {
            shown = readMessage(w);
            clickButton(w, "BE4");
        });
        pressAdministrare();
        QVERIFY2(script.played(), qPrintable(script.report()));
        QCOMPARE(shown.caption, QStringLiteral("Eroare"));
        QCOMPARE(shown.heading, QStringLiteral("Administrare"));
        // Only the beginning is fixed here; whatever follows it in the message is left open and is
        // printed when the check fails.
        QVERIFY2(
            shown.text.startsWith(QLatin1String("Parola de administrator nu poate fi citita.")),
            qPrintable(shown.text));
        QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
        // An unreadable record must not pass for a missing password, since that state would grant
        // access after a mere warning.
        QVERIFY(!windows->Form1->AccessGranted);
        QVERIFY(shownWithdrawn());
    }
};

// Supplies main with a QApplication and runs the private slots as tests, apart from init, cleanup
// and the _data functions, which serve the others. The moc file is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAdmission)
#include "tst_admission.moc"
