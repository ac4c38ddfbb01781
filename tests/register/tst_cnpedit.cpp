/*
 * Drives TCNPEdit with simulated keys and checks its text, caret, change signals and derived
 * values. press() turns a short string into key clicks, and the keys table gives for each case a
 * starting state, the keys and the expected outcome, including each intermediate text that
 * textChanged reports. Further tests call KeyDown directly to see the key code it hands back, and
 * assign text from code.
 */
#include "register/CNPEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

// Keys of a sequence, one character each: a digit is a main-keyboard digit, a-j the keypad
// digits 0-9, B Backspace, D Delete, L and R the caret left and right, H Home, E End, S Shift+Left,
// x the letter x, V Ctrl+V, X Ctrl+X, Z Ctrl+Z, - the minus key.
static void press(QWidget* widget, const QString& keys) {
    // An unknown character fails the test but returns from press() alone, so the caller still goes
    // on to its comparisons. The letters are case-sensitive: 'd' is keypad 3, 'D' is Delete.
    for (QChar c : keys) {
        const char k = c.toLatin1();
        if (k >= '0' && k <= '9')
            QTest::keyClick(widget, Qt::Key(Qt::Key_0 + (k - '0')), Qt::NoModifier);
        else if (k >= 'a' && k <= 'j')
            QTest::keyClick(widget, Qt::Key(Qt::Key_0 + (k - 'a')), Qt::KeypadModifier);
        else if (k == 'B')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (k == 'D')
            QTest::keyClick(widget, Qt::Key_Delete);
        else if (k == 'L')
            QTest::keyClick(widget, Qt::Key_Left);
        else if (k == 'R')
            QTest::keyClick(widget, Qt::Key_Right);
        else if (k == 'H')
            QTest::keyClick(widget, Qt::Key_Home);
        else if (k == 'E')
            QTest::keyClick(widget, Qt::Key_End);
        else if (k == 'S')
            QTest::keyClick(widget, Qt::Key_Left, Qt::ShiftModifier);
        else if (k == 'x')
            QTest::keyClick(widget, Qt::Key_X);
        else if (k == 'V')
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        else if (k == 'X')
            QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
        else if (k == 'Z')
            QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
        else if (k == '-')
            QTest::keyClick(widget, Qt::Key_Minus);
        else
            QFAIL("unknown key in the sequence");
    }
}

class TestCnpEdit : public QObject {
    Q_OBJECT

private slots:
    void construction() {
        TCNPEdit edit;
        QCOMPARE(edit.maxLength(), 13);
        // Read-only turns off QLineEdit's own typing, pasting, cutting and undo, so the edits seen
        // in keys() come from the control's own key handling.
        QVERIFY(edit.isReadOnly());
        QCOMPARE(edit.AcceptGol(), false);
        QCOMPARE(edit.Corect(), false);
        edit.setAcceptGol(true);
        QCOMPARE(edit.Corect(), true);
        // An unknown property name would give an invalid value, which reads as false; true shows
        // that the property can be reached by name.
        QCOMPARE(edit.property("Corect").toBool(), true);
        QCOMPARE(edit.Sex(), QString());
        QCOMPARE(edit.NascutLa(), QDate::currentDate());
    }

    void derivedFromText() {
        TCNPEdit edit;
        edit.setAcceptGol(true);
        edit.setText(QStringLiteral("2850315000006"));
        QVERIFY(edit.Corect());
        QCOMPARE(edit.Sex(), QStringLiteral("femeiesc"));
        QCOMPARE(edit.NascutLa(), QDate(1985, 3, 15));
        // Six characters are one short of a full date, so the birth date falls back to the current
        // day. AcceptGol does not help, as the text is not empty.
        edit.setText(QStringLiteral("285031"));
        QVERIFY(!edit.Corect());
        QCOMPARE(edit.NascutLa(), QDate::currentDate());
    }

    void keys_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionLength"); // selected leftwards from the caret
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<QStringList>("changes");

        QTest::newRow("digits") << "" << 0 << 0 << "180"
                                << "180" << 3 << QStringList{"1", "18", "180"};
        QTest::newRow("keypad digits") << "" << 0 << 0 << "bij"
                                       << "189" << 3 << QStringList{"1", "18", "189"};
        // A lone 0 is cleared before the next digit goes in, which is why an empty text is
        // reported between "0" and "5".
        QTest::newRow("0 then 5") << "" << 0 << 0 << "05"
                                  << "5" << 1 << QStringList{"0", "", "5"};
        QTest::newRow("5 then 0") << "" << 0 << 0 << "50"
                                  << "50" << 2 << QStringList{"5", "50"};
        // The 0 is dropped wherever the caret stands; otherwise this would give "70".
        QTest::newRow("lone 0, caret before it") << "0" << 0 << 0 << "7"
                                                 << "7" << 1 << QStringList{"", "7"};
        // At 13 characters a digit is refused without a change signal.
        QTest::newRow("14th digit refused") << "1800101000001" << 13 << 0 << "5"
                                            << "1800101000001" << 13 << QStringList{};
        // The selection is deleted first, which makes room for the digit in a full field and gives
        // two signals, one for each step.
        QTest::newRow("full, selection replaced")
            << "1800101000001" << 13 << 1 << "7"
            << "1800101000007" << 13 << QStringList{"180010100000", "1800101000007"};
        // Three characters leftwards from 4 are "234". Removing them leaves "156" with the caret
        // at 1, where the 9 goes in.
        QTest::newRow("selection in the middle") << "123456" << 4 << 3 << "9"
                                                 << "1956" << 2 << QStringList{"156", "1956"};
        // Both rules in turn: deleting the selected 1 leaves a lone 0, which is cleared before the
        // 7 is inserted, so three changes are reported.
        QTest::newRow("selection leaves lone 0") << "01" << 2 << 1 << "7"
                                                 << "7" << 1 << QStringList{"0", "", "7"};
        // Two steps left put the caret at 1; each 5 goes in there and moves it on, ending at 3.
        QTest::newRow("insert in the middle") << "123" << 3 << 0 << "LL55"
                                              << "15523" << 3 << QStringList{"1523", "15523"};
        QTest::newRow("Home then digit") << "23" << 2 << 0 << "H1"
                                         << "123" << 1 << QStringList{"123"};
        // A digit is refused when the character right after the caret is a dash. The next two rows
        // show that one place earlier, or just behind the dash, it is accepted.
        QTest::newRow("before a dash") << "12-3" << 2 << 0 << "5"
                                       << "12-3" << 2 << QStringList{};
        QTest::newRow("not before a dash") << "12-3" << 1 << 0 << "5"
                                           << "152-3" << 2 << QStringList{"152-3"};
        QTest::newRow("after a dash") << "12-3" << 3 << 0 << "5"
                                      << "12-53" << 4 << QStringList{"12-53"};
        QTest::newRow("Backspace") << "123" << 2 << 0 << "B"
                                   << "13" << 1 << QStringList{"13"};
        QTest::newRow("Backspace at start") << "123" << 0 << 0 << "B"
                                            << "123" << 0 << QStringList{};
        QTest::newRow("Backspace selection") << "123456" << 5 << 3 << "B"
                                             << "126" << 2 << QStringList{"126"};
        // The third Backspace finds nothing to delete and reports no change.
        QTest::newRow("Backspace to empty") << "12" << 2 << 0 << "BBB"
                                            << "" << 0 << QStringList{"1", ""};
        QTest::newRow("Delete") << "123" << 1 << 0 << "D"
                                << "13" << 1 << QStringList{"13"};
        QTest::newRow("Delete at end") << "123" << 3 << 0 << "D"
                                       << "123" << 3 << QStringList{};
        QTest::newRow("Delete selection") << "123456" << 3 << 2 << "D"
                                          << "1456" << 1 << QStringList{"1456"};
        QTest::newRow("other keys ignored") << "123" << 3 << 0 << "x-"
                                            << "123" << 3 << QStringList{};
        // Selecting leftwards from 3 leaves the caret at 1, where it must still be after the
        // ignored keys.
        QTest::newRow("paste, cut and undo ignored") << "123" << 3 << 2 << "VXZ"
                                                     << "123" << 1 << QStringList{};
        QTest::newRow("Shift+Left selects") << "123" << 3 << 0 << "SS9"
                                            << "19" << 2 << QStringList{"1", "19"};
    }

    void keys() {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(int, selectionLength);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, caretAfter);
        QFETCH(QStringList, changes);

        // Gives Ctrl+V something to paste; with an empty clipboard the paste row would pass even
        // if pasting worked.
        QApplication::clipboard()->setText(QStringLiteral("777"));
        TCNPEdit edit;
        edit.setText(start);
        // A negative length selects leftwards and puts the caret at the left end, as Shift+Left
        // would.
        if (selectionLength > 0)
            edit.setSelection(caret, -selectionLength);
        else
            edit.setCursorPosition(caret);
        // Connected after the starting text and caret are set, so that `seen` holds just the
        // changes made by the keys.
        QStringList seen;
        connect(&edit, &QLineEdit::textChanged, &edit,
                [&seen](const QString& now) { seen << now; });

        press(&edit, keys);

        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.cursorPosition(), caretAfter);
        QCOMPARE(seen, changes);
    }

    void keyCodeReachesTheCaller_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        // Keypad codes 96 to 105 come back as the main-keyboard codes 48 to 57, that is, less 48.
        // The other codes in the table must come back unchanged, including 0, which stands for a
        // key already consumed.
        QTest::newRow("keypad 0") << 96 << 48;
        QTest::newRow("keypad 9") << 105 << 57;
        QTest::newRow("digit") << 53 << 53;
        QTest::newRow("Backspace") << 8 << 8;
        QTest::newRow("Delete") << 46 << 46;
        QTest::newRow("Enter") << 13 << 13;
        QTest::newRow("consumed key") << 0 << 0;
    }

    void keyCodeReachesTheCaller() {
        QFETCH(int, key);
        QFETCH(int, after);
        TCNPEdit edit;
        edit.setText(QStringLiteral("12"));
        // KeyDown writes the code back through its argument, so it needs a variable of the exact
        // type.
        quint16 code = static_cast<quint16>(key);
        edit.KeyDown(code, Qt::NoModifier);
        QCOMPARE(int(code), after);
    }

    void assignmentFiresOnlyOnChange() {
        TCNPEdit edit;
        QSignalSpy changes(&edit, &QLineEdit::textChanged);
        edit.setText(QStringLiteral("1800101000001"));
        edit.setText(QStringLiteral("1800101000001"));
        // The counts add up: the first assignment is reported, the identical one is not, and
        // clearing the text makes the second signal.
        QCOMPARE(changes.count(), 1);
        edit.setText(QString());
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_MAIN(TestCnpEdit)
#include "tst_cnpedit.moc"
