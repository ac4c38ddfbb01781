/*
 * Drives the person form through simulated typing, pasting and clicks, and checks what its fields
 * show, how the remarks are turned into stored text and when a save is refused. One form serves
 * the whole run; before each test function or data row the balloon is hidden, the person table is
 * rebuilt empty and the fields are reset. Tests that need the form open hand their actions to a
 * helper that runs them inside the modal loop. State that closing the form would change is copied
 * to local variables there and compared afterwards.
 */
#include "PersonTables.h"
#include "ProgramFolderFixture.h"
#include "Typing.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/widgets/BalloonHint.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "register/CNPEdit.h"
#include "register/ModelAddAnaU.h"
#include "store/PersonTable.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>

namespace persontable = norvix::store::persontable;

class TestAddOm : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> folder_;
    // Members are destroyed in reverse order of declaration, so folder_, declared first, outlives
    // the start form that takes its paths from it.
    std::unique_ptr<TForm1> start_;
    std::unique_ptr<TErori> messages_;
    // Built from references to *start_ and *messages_ and owned by hand: cleanupTestCase deletes
    // it before it resets those two.
    TAddOm* form_ = nullptr;

    // A fresh person table holding one person per locality given (blank ones included).
    void makeTable(const QStringList& localities) {
        // The old table is looked up without regard to case, since on a case-sensitive file system
        // a file spelled differently from persontable::fileName would survive a plain remove. If a
        // removal fails, QVERIFY returns from makeTable alone; the caller goes on with the failure
        // recorded.
        QDir data(start_->DataFolder);
        for (const QString& name : data.entryList(QDir::Files))
            if (name.compare(persontable::fileName, Qt::CaseInsensitive) == 0)
                QVERIFY(data.remove(name));
        start_->CreatePersonTable();
        const auto table =
            norvix::testing::PersonTable::existing(persontable::path(start_->DataFolder));
        // Identifiers follow the order of the list, blank localities included: {"VALEA", "",
        // "ARINI"} gives persons 0, 1 and 2. An empty list leaves a table without rows.
        int id = 0;
        for (const QString& locality : localities)
            table.add(norvix::testing::person(id++, QStringLiteral("POP ION"), locality));
    }

    // Shows the form as the register does and runs `act` while it is open, as the clerk's
    // hands; a form still open afterwards is closed with "Renunt". Gives EditModal's result.
    bool editModal(const std::function<void()>& act, const QString& title = "Adaugare persoana") {
        bool ran = false;
        // Queued before EditModal is called, because that call does not return until the form is
        // closed. The zero timer fires once the modal event loop runs, so `act` works on a form
        // that is really open.
        QTimer::singleShot(0, form_, [&] {
            if (QApplication::activeModalWidget() == form_) {
                QVERIFY(QTest::qWaitForWindowActive(form_));
                act();
                ran = true;
            }
            // Runs whether or not `act` did, so that EditModal can return. An `act` that saves or
            // leaves by itself has already hidden the form, and then nothing is clicked; one that
            // does neither ends as a cancelled edit with a false result.
            if (form_->isVisible())
                form_->BitBtn1->click();
        });
        const bool saved = form_->EditModal(title);
        // QVERIFY2 expands to a plain `return;` on failure, which does not compile in a function
        // returning bool. Inside a void lambda it records the failure, and editModal still returns
        // its result.
        [&] {
            QVERIFY2(ran, "the form was not the active modal window");
        }();
        return saved;
    }

    static void typeInto(QWidget* field, const QString& text) {
        // A combo box may come up with a list entry already in its edit line, so that text is
        // selected and deleted before typing. The other fields are not cleared here; they rely on
        // the reset done in init.
        if (auto* box = qobject_cast<QComboBox*>(field)) {
            box->lineEdit()->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
        }
        typeText(field, text);
    }

    // Finds a child by its object name, which lets data rows name a field as text, such as
    // "Localit". The form must therefore give its fields object names equal to the member names
    // used here; a name that is not found gives null.
    QWidget* field(const QString& name) const { return form_->findChild<QWidget*>(name); }

    // Reads the three kinds of text field through one call. Any other widget, a date field for
    // instance, and a null pointer give an empty string, so an emptiness check on those would pass
    // without proving anything.
    static QString fieldText(QWidget* field) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            return edit->text();
        if (auto* box = qobject_cast<QComboBox*>(field))
            return box->currentText();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            return memo->toPlainText();
        return QString();
    }

    // Gives the text of a balloon that is on screen. A hidden one counts as no message, whatever
    // text it still holds, so comparing with an empty string means "nothing was reported".
    QString balloon() const {
        return start_->Hint1->isVisible() ? start_->Hint1->text() : QString();
    }

private slots:
    void initTestCase() {
        folder_ = std::make_unique<ProgramFolderFixture>();
        start_ = std::make_unique<TForm1>();
        // Both folders are set before makeTable, which looks for the old table in DataFolder and
        // builds the path of the new one from it.
        start_->ProgramFolder = folder_->path();
        start_->DataFolder = folder_->dataFolder();
        QVERIFY(QDir().mkpath(start_->DataFolder));
        makeTable({});
        messages_ = std::make_unique<TErori>();
        form_ = new TAddOm(*start_, *messages_);
    }

    void cleanupTestCase() {
        delete form_;
        messages_.reset();
        start_.reset();
    }

    // The order matters: ResetFields fills the locality list from the person table, so the table
    // has to be emptied first or the list would show localities of the previous test. Hiding the
    // balloon keeps an earlier refusal from being read as a new one.
    void init() {
        start_->Hint1->hide();
        makeTable({});
        form_->ResetFields();
    }

    void window() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Norvix"));
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        // Each label is found through its buddy, the field it belongs to, and not by its text. A
        // caption placed beside the wrong field therefore fails even if all the captions exist.
        const struct {
            const char* field;
            const char* label;
            bool bold;
        } labels[] = {
            {"Nume", "Nume si prenume", true},
            {"Tata", "Tatal", false},
            {"Mama", "Mama", false},
            {"Adresa", "Adresa", false},
            {"Localit", "Localitatea", false},
            {"CNP", "C.N.P.", true},
            {"Sex", "Sex", false},
            {"DataN", "Data nasterii", false},
            {"Decedat", "Decedat", false},
            {"DataD", "Data decesului", false},
            {"Obs", "Observatii", true},
        };
        const QList<QLabel*> all = form_->findChildren<QLabel*>();
        for (const auto& expected : labels) {
            QWidget* target = field(QLatin1String(expected.field));
            QVERIFY2(target, expected.field);
            const auto found = std::find_if(
                all.begin(), all.end(), [&](QLabel* label) { return label->buddy() == target; });
            QVERIFY2(found != all.end(), expected.field);
            QCOMPARE((*found)->text(), QString::fromUtf8(expected.label));
            QCOMPARE((*found)->font().bold(), expected.bold);
        }
        QVERIFY(std::any_of(all.begin(), all.end(), [](QLabel* label) {
            return label->text() == QStringLiteral("ESC - iesire");
        }));

        QCOMPARE(form_->LbSpeedButton1->text(), QStringLiteral("Memoreaza"));
        QCOMPARE(form_->BitBtn1->text(), QStringLiteral("Renunt"));
        // A button that took the focus on a click would pull it out of the field being edited;
        // with NoFocus the clerk's place is kept.
        QCOMPARE(form_->LbSpeedButton1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form_->BitBtn1->focusPolicy(), Qt::NoFocus);

        QCOMPARE(form_->Nume->maxLength(), 50);
        QCOMPARE(form_->Tata->maxLength(), 24);
        QCOMPARE(form_->Mama->maxLength(), 24);
        QCOMPARE(form_->Adresa->maxLength(), 60);
        QCOMPARE(form_->Localit->lineEdit()->maxLength(), 24);
        QCOMPARE(form_->CNP->maxLength(), 13);
        QCOMPARE(form_->CNP->AcceptGol(), false);
        QVERIFY(form_->Localit->isEditable());
        QVERIFY(!form_->Sex->isEditable());
        QVERIFY(!form_->Decedat->isEditable());
        // A stored date from long ago is shown and saved as it is.
        form_->DataN->setDate(QDate(1700, 5, 1));
        // A QDateEdit left at its defaults has 14.09.1752 as its earliest date and would not
        // accept 1700, so this holds only while the form sets a lower minimum.
        QCOMPARE(form_->DataN->date(), QDate(1700, 5, 1));
        QCOMPARE(form_->DataN->displayFormat(), QStringLiteral("dd.MM.yyyy"));

        QString title;
        QRect frame;
        bool fixed = false;
        bool buttonsInOrder = false;
        editModal(
            [&] {
                // Position, size and title are read while the form is up, since EditModal sets the
                // title and the placing on screen belongs to the shown window. Equal minimum and
                // maximum sizes mean that the window cannot be resized.
                buttonsInOrder = form_->LbSpeedButton1->x() < form_->BitBtn1->x();
                title = form_->Label2->text();
                frame = form_->frameGeometry();
                fixed = form_->minimumSize() == form_->maximumSize();
            },
            QStringLiteral("Modificare persoana"));
        QCOMPARE(title, QStringLiteral("Modificare persoana"));
        QVERIFY(form_->Label2->font().bold());
        QVERIFY(fixed);
        QVERIFY(buttonsInOrder);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The two pixels of slack cover rounding: QRect::center works in whole pixels, so a frame
        // of even width or height has no exact middle.
        QVERIFY2((frame.center() - centre).manhattanLength() <= 2, "not centred");
    }

    void resetFields() {
        // Five persons with two distinct localities: the blank ones must be left out, VALEA must
        // appear once, and the list must come out sorted. Hence the expected ARINI, VALEA, with
        // the first of them shown.
        makeTable({"VALEA", "", "ARINI", "VALEA", "  "});
        form_->Nume->setText("X");
        form_->Tata->setText("X");
        form_->Mama->setText("X");
        form_->Adresa->setText("X");
        form_->Localit->setEditText("NOUA");
        form_->CNP->setText("2850315000006");
        form_->Decedat->setCurrentIndex(1);
        form_->DataD->setDate(QDate(2001, 1, 1));
        form_->Obs->setPlainText("a\nb");

        form_->ResetFields();

        for (const char* name : {"Nume", "Tata", "Mama", "Adresa", "CNP", "Obs"})
            QVERIFY2(fieldText(field(QLatin1String(name))).isEmpty(), name);
        QStringList items;
        for (int i = 0; i < form_->Localit->count(); ++i)
            items << form_->Localit->itemText(i);
        QCOMPARE(items, (QStringList{"ARINI", "VALEA"}));
        QCOMPARE(form_->Localit->currentText(), QStringLiteral("ARINI"));
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("MASCULIN"));
        // 420 months are 35 years, so a new person starts out with a birth date 35 years back,
        // while the death date starts at today. Both sides read the clock separately, here and in
        // ResetFields.
        QCOMPARE(form_->DataN->date(), QDate::currentDate().addMonths(-420));
        QCOMPARE(form_->Decedat->currentText(), QStringLiteral("NU"));
        QCOMPARE(form_->DataD->date(), QDate::currentDate());

        // A table without localities leaves the box empty, whatever it showed before.
        makeTable({"", "   "});
        form_->ResetFields();
        QCOMPARE(form_->Localit->count(), 0);
        QCOMPARE(form_->Localit->currentText(), QString());
    }

    // Each row types into one field and gives what it must show afterwards. Capitals are forced in
    // the names and the locality, while the address and the remarks keep their case; limits cut
    // off the excess, so 55 letters typed as a name leave 50.
    void typing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("name in capitals") << "Nume"
                                          << "ion pop"
                                          << "ION POP";
        QTest::newRow("Romanian letters") << "Nume"
                                          << "ştefan șerban ăâî"
                                          << "ŞTEFAN ȘERBAN ĂÂÎ";
        QTest::newRow("quotes stay") << "Tata"
                                     << "o'neil \"x\""
                                     << "O'NEIL \"X\"";
        QTest::newRow("mother in capitals") << "Mama"
                                            << "ana"
                                            << "ANA";
        QTest::newRow("address as typed") << "Adresa"
                                          << "Str. Florilor nr. 5"
                                          << "Str. Florilor nr. 5";
        QTest::newRow("new locality") << "Localit"
                                      << "valea mare"
                                      << "VALEA MARE";
        // A character that cannot be stored is dropped alone and the typing around it goes on: of
        // "ab中cñd" the second c stands right after b, which gives ABCD.
        QTest::newRow("outside the code page") << "Nume"
                                               << "ab中cñd"
                                               << "ABCD";
        // The Unicode capital of the micro sign is the Greek letter Mu. As the code page lacks it,
        // the sign has to stay as typed and must not vanish on being capitalised.
        QTest::newRow("no capital in the code page") << "Nume"
                                                     << "µ"
                                                     << "µ";
        QTest::newRow("name limit") << "Nume" << QString(55, 'a') << QString(50, 'A');
        QTest::newRow("father limit") << "Tata" << QString(30, 'b') << QString(24, 'B');
        QTest::newRow("mother limit") << "Mama" << QString(30, 'c') << QString(24, 'C');
        QTest::newRow("address limit") << "Adresa" << QString(61, 'd') << QString(60, 'd');
        QTest::newRow("locality limit") << "Localit" << QString(30, 'e') << QString(24, 'E');
        QTest::newRow("remarks as typed") << "Obs"
                                          << "Vezi \"dosar\" nr. 3"
                                          << "Vezi \"dosar\" nr. 3";
        QTest::newRow("remarks outside the code page") << "Obs"
                                                       << "a中ș"
                                                       << "aș";
        // Letters, the dash and the blank are skipped one by one, leaving the four digits 1, 8, 0,
        // 0 in their order.
        QTest::newRow("code: digits only") << "CNP"
                                           << "1a8-0 0"
                                           << "1800";
    }

    void typing() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        typeInto(field(name), typed);
        QCOMPARE(fieldText(field(name)), shown);
    }

    void pasteIntoOneLineFields() {
        // Each line-break character turns into one blank: "\n" gives the blank between the words,
        // and "\r\n" gives two at the end. They stay until the save tidies the text.
        QApplication::clipboard()->setText("pop\nion\r\n");
        QTest::keyClick(form_->Nume, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form_->Nume->text(), QStringLiteral("POP ION  "));
        // Unlike typing, where the one character is dropped, a paste into a one-line field is
        // refused whole if it holds a character that cannot be stored: not even "Str. " arrives.
        QApplication::clipboard()->setText(QStringLiteral("Str. 中"));
        QTest::keyClick(form_->Adresa, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form_->Adresa->text(), QString());
        QApplication::clipboard()->setText(QString(30, 'v'));
        QTest::keyClick(form_->Localit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form_->Localit->currentText(), QString(24, 'V'));
    }

    // The limit counts the remarks as stored: a typed line break takes the place of a blank.
    void remarksLimitCountsStoredText() {
        QPlainTextEdit* memo = form_->Obs;
        // The limit is 200 stored characters: 150 letters a, one blank for the line break and 49
        // letters b. Of the 60 typed on the second line, the last 11 are refused.
        typeText(memo, QString(150, 'a'));
        QTest::keyClick(memo, Qt::Key_Return);
        typeText(memo, QString(60, 'b'));
        QCOMPARE(memo->blockCount(), 2);
        QCOMPARE(TForm1::MemoText(memo), QString(150, 'a') + ' ' + QString(49, 'b'));

        // Full: a line break at the end still goes in, as it adds nothing; a character, or
        // the blank a break would stand for, does not.
        QTest::keyClick(memo, Qt::Key_Return);
        // Putting c on the third line would turn the trailing break into a stored blank and add a
        // letter, 202 in all. It is refused, while the break itself remains, which makes three
        // blocks with 200 stored characters.
        typeText(memo, "c");
        QCOMPARE(memo->blockCount(), 3);
        QCOMPARE(TForm1::MemoText(memo).size(), 200);
        QTest::keyClick(memo, Qt::Key_Backspace); // the empty third line
        // With the cursor before the last b, Enter would split the text and its break would count
        // as a blank, 201 in all. The line count must stay at two.
        QTest::keyClick(memo, Qt::Key_Left);
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->blockCount(), 2);

        // A paste takes what fits; a selection makes room.
        QTest::keyClick(memo, Qt::Key_End);
        QApplication::clipboard()->setText("xyz");
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TForm1::MemoText(memo).size(), 200);
        // Two Backspaces bring the text down to 198, so of the pasted "xyz" the first two
        // characters fit: 150 + 1 + 47 + 2 = 200.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TForm1::MemoText(memo), QString(150, 'a') + ' ' + QString(47, 'b') + "xy");
        // Selects "xy" and types over it. The text is full, so this works only if the selected
        // characters are counted as free; the result has 199 characters.
        QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
        typeText(memo, "ș");
        QCOMPARE(TForm1::MemoText(memo), QString(150, 'a') + ' ' + QString(47, 'b') + "ș");

        // One place is free at this point, so the unchanged text shows that the character itself
        // is refused, not that the limit was reached.
        QApplication::clipboard()->setText("中");
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TForm1::MemoText(memo), QString(150, 'a') + ' ' + QString(47, 'b') + "ș");
        // A pasted line break counts as a typed one.
        memo->clear();
        typeText(memo, QString(199, 'a'));
        // After 199 letters, the break as a blank and the b would make 201. The b is left out, and
        // the break, now at the end, adds nothing to the stored text but does open a second block.
        QApplication::clipboard()->setText("\nb");
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TForm1::MemoText(memo), QString(199, 'a'));
        QCOMPARE(memo->blockCount(), 2);
    }

    // Typed as the clerk types: "\n" is Enter, "\r" Shift+Enter.
    void remarksOnSeveralLines_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        QTest::newRow("two lines") << "Linia unu\nlinia doi"
                                   << "Linia unu linia doi";
        QTest::newRow("a blank before the break") << "unu \ndoi"
                                                  << "unu doi";
        QTest::newRow("a blank after it") << "unu\n doi"
                                          << "unu doi";
        QTest::newRow("empty lines between") << "unu\n\n\ndoi"
                                             << "unu doi";
        QTest::newRow("breaks at the ends") << "\nunu\ndoi\n\n"
                                            << "unu doi";
        QTest::newRow("a line break within the line") << "unu\rdoi\ntrei"
                                                      << "unu doi trei";
        QTest::newRow("blanks typed stay") << "a  b\nc"
                                           << "a  b c";
    }

    void remarksOnSeveralLines() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        editModal([&] {
            for (QChar c : typed) {
                // Sent as key presses, because Enter has to pass through the form's own key
                // handling. Shift+Enter makes a line separator inside the same block, so a
                // conversion that joined blocks alone would miss it.
                if (c == '\n' || c == '\r')
                    QTest::keyClick(form_->Obs, Qt::Key_Return,
                                    c == '\r' ? Qt::ShiftModifier : Qt::NoModifier);
                else
                    typeText(form_->Obs, QString(c));
            }
        });
        QCOMPARE(TForm1::MemoText(form_->Obs), stored);
    }

    // A line that only the box wraps is one line of text: its words join as typed, neither
    // glued nor with a blank doubled.
    void wrappedRemarksJoinAsTyped() {
        // Seven characters 25 times, less the last blank, are 174: long enough to wrap and still
        // below the limit of 200, so nothing is cut off.
        const QString typed = QStringLiteral("cuvant ").repeated(25).trimmed();
        int shownLines = 0;
        editModal([&] {
            typeText(form_->Obs, typed);
            // The number of lines is taken while the form is shown, as it comes from the layout
            // for the real width of the box. The check that it exceeds one keeps the test from
            // passing on text that fitted one line.
            shownLines = form_->Obs->document()->firstBlock().layout()->lineCount();
        });
        QVERIFY2(shownLines > 1, "the remarks did not wrap");
        QCOMPARE(TForm1::MemoText(form_->Obs), typed);
    }

    void enterMovesOnExceptInRemarks() {
        QStringList visited;
        QString code;
        int remarksLines = 0;
        QString remarksFocus;
        editModal([&] {
            form_->CNP->setText("18");
            // Eleven rounds for eleven fields. The bound ends the walk if Enter gets stuck or goes
            // in a circle, and the remarks are recorded but get no Enter here, since there it
            // makes a new line.
            for (int i = 0; i < 11; ++i) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus)
                    break;
                visited << focus->objectName();
                if (focus == form_->Obs)
                    break;
                QTest::keyClick(focus, Qt::Key_Return);
            }
            // The unfinished code "18" shows that Enter merely moves on: the code is neither
            // refused nor altered when the focus leaves it.
            code = form_->CNP->text();
            typeText(form_->Obs, "ab");
            QTest::keyClick(form_->Obs, Qt::Key_Return);
            typeText(form_->Obs, "cd");
            remarksLines = form_->Obs->blockCount();
            remarksFocus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
        QCOMPARE(visited, (QStringList{"Nume", "Tata", "Mama", "Adresa", "Localit", "CNP", "Sex",
                                       "DataN", "Decedat", "DataD", "Obs"}));
        QCOMPARE(code, QStringLiteral("18"));
        QCOMPARE(remarksLines, 2);
        QCOMPARE(remarksFocus, QStringLiteral("Obs"));
        QCOMPARE(TForm1::MemoText(form_->Obs), QStringLiteral("ab cd"));
    }

    void memoreaza_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("problem"); // empty: saved
        QTest::addColumn<QString>("pointedAt");
        QTest::addColumn<QStringList>("after"); // name, father, address, locality

        // Shows the order of the save. A blank name is reported first, and the other fields keep
        // their blanks, so "  ION  " stays; in the rows that follow the name is present, and the
        // fields are tidied before the locality and then the code are checked.
        QTest::newRow("name of blanks") << "   "
                                        << "  ion  "
                                        << " a "
                                        << " x "
                                        << ""
                                        << "Nu ati scris numele!"
                                        << "Nume" << QStringList{"", "  ION  ", " a ", " X "};
        QTest::newRow("no locality")
            << "  pop   ion  "
            << " vasile  ion "
            << "  str.  Mare   1 "
            << "    "
            << ""
            << "Nu ati scris localitatea!"
            << "Localit" << QStringList{"POP ION", "VASILE ION", "str. Mare 1", ""};
        QTest::newRow("short code") << " pop  ion"
                                    << ""
                                    << ""
                                    << " arini  noi "
                                    << "180010100000"
                                    << "CNP incorect!"
                                    << "CNP" << QStringList{"POP ION", "", "", "ARINI NOI"};
        // The control digit comes from the weights 2 7 9 1 4 6 3 5 8 2 7 9. For 180010100000 the
        // sum is 2 + 56 + 4 + 3 = 65, the remainder by 11 is 10, and 10 is written as 1, so the
        // ending 2 is wrong and 1 in the last row is right.
        QTest::newRow("wrong control digit") << "pop"
                                             << ""
                                             << ""
                                             << "arini"
                                             << "1800101000002"
                                             << "CNP incorect!"
                                             << "CNP" << QStringList{"POP", "", "", "ARINI"};
        // The control digit fits here: 6 + 56 + 4 + 3 = 69 leaves 3 when divided by 11. The
        // refusal therefore comes from the first digit 3 alone.
        QTest::newRow("3 is never correct") << "pop"
                                            << ""
                                            << ""
                                            << "arini"
                                            << "3800101000003"
                                            << "CNP incorect!"
                                            << "CNP" << QStringList{"POP", "", "", "ARINI"};
        // An empty code is allowed and the person is saved; the code is checked once something has
        // been written in it.
        QTest::newRow("empty code") << " pop  ion "
                                    << ""
                                    << ""
                                    << "arini"
                                    << ""
                                    << ""
                                    << "" << QStringList{"POP ION", "", "", "ARINI"};
        QTest::newRow("correct code") << "pop ion"
                                      << ""
                                      << ""
                                      << "arini"
                                      << "1800101000001"
                                      << ""
                                      << "" << QStringList{"POP ION", "", "", "ARINI"};
    }

    void memoreaza() {
        QFETCH(QString, name);
        QFETCH(QString, father);
        QFETCH(QString, address);
        QFETCH(QString, locality);
        QFETCH(QString, code);
        QFETCH(QString, problem);
        QFETCH(QString, pointedAt);
        QFETCH(QStringList, after);

        QString shown;
        QString title;
        bool stillOpen = false;
        QPoint tip;
        QPoint expectedTip;
        const bool saved = editModal([&] {
            typeInto(form_->Nume, name);
            typeInto(form_->Tata, father);
            typeInto(form_->Adresa, address);
            typeInto(form_->Localit, locality);
            typeInto(form_->CNP, code);
            form_->LbSpeedButton1->click();
            // Read before editModal closes a refused form, since afterwards the form is hidden in
            // both cases. The balloon must point at the middle of the field at fault, in screen
            // coordinates.
            stillOpen = form_->isVisible();
            shown = balloon();
            title = start_->Hint1->title();
            tip = start_->Hint1->tipPosition();
            if (QWidget* target = field(pointedAt))
                expectedTip = target->mapToGlobal(target->rect().center());
        });

        QCOMPARE(saved, problem.isEmpty());
        QCOMPARE(stillOpen, !problem.isEmpty());
        QCOMPARE(shown, problem);
        if (!problem.isEmpty()) {
            QCOMPARE(title, QStringLiteral("Problema !"));
            QCOMPARE(tip, expectedTip);
        }
        // The fields keep their text after closing, so the tidied values can be compared for saved
        // and refused rows alike. The code must come back as typed, even when it was refused.
        QCOMPARE((QStringList{form_->Nume->text(), form_->Tata->text(), form_->Adresa->text(),
                              form_->Localit->currentText()}),
                 after);
        QCOMPARE(form_->CNP->text(), code);
    }

    // A death date the register would store, before the birth date, is refused at the death
    // date; without a birth date, or when the death date is not stored, nothing is checked.
    void deathBeforeBirth_data() {
        QTest::addColumn<int>("deceased"); // the index in Decedat, -1 none
        QTest::addColumn<QDate>("born");   // invalid: no birth date
        QTest::addColumn<QDate>("died");
        QTest::addColumn<bool>("refused");

        QTest::newRow("a day before") << 1 << QDate(1980, 5, 1) << QDate(1980, 4, 30) << true;
        QTest::newRow("the day of birth") << 1 << QDate(1980, 5, 1) << QDate(1980, 5, 1) << false;
        QTest::newRow("years after") << 1 << QDate(1980, 5, 1) << QDate(2020, 1, 2) << false;
        QTest::newRow("alive: the date is not stored")
            << 0 << QDate(1980, 5, 1) << QDate(1970, 1, 1) << false;
        // With index -1 the box shows neither answer. The death date is then stored as it is for
        // DA, so it has to pass the same check; NU alone drops the date and with it the check.
        QTest::newRow("neither NU nor DA: the date is stored")
            << -1 << QDate(1980, 5, 1) << QDate(1970, 1, 1) << true;
        QTest::newRow("no birth date") << 1 << QDate() << QDate(1970, 1, 1) << false;
    }

    void deathBeforeBirth() {
        QFETCH(int, deceased);
        QFETCH(QDate, born);
        QFETCH(QDate, died);
        QFETCH(bool, refused);
        QString shown;
        QPoint tip, expectedTip;
        const bool saved = editModal([&] {
            // Name and locality are filled in because they are required; without them the save
            // would stop at an earlier problem and the dates would go unchecked.
            typeInto(form_->Nume, "pop ion");
            typeInto(form_->Localit, "arini");
            if (born.isValid())
                form_->DataN->setDate(born);
            else
                form_->DataN->clearDate();
            form_->Decedat->setCurrentIndex(deceased);
            form_->DataD->setDate(died);
            form_->LbSpeedButton1->click();
            shown = balloon();
            tip = start_->Hint1->tipPosition();
            expectedTip = form_->DataD->mapToGlobal(form_->DataD->rect().center());
        });
        QCOMPARE(saved, !refused);
        if (refused) {
            QCOMPARE(shown, QStringLiteral("Data decesului este inaintea datei nasterii!"));
            QCOMPARE(tip, expectedTip);
            // A refusal leaves the date as entered, so the clerk can correct it in place.
            QCOMPARE(form_->DataD->date(), died);
        } else {
            QCOMPARE(shown, QString());
        }
    }

    void leavingUnsaved_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Renunt") << "Renunt";
        QTest::newRow("Escape in the name") << "Nume";
        QTest::newRow("Escape in the code") << "CNP";
        QTest::newRow("Escape in the remarks") << "Obs";
        QTest::newRow("close box") << "close";
    }

    // `way` is either a button or the name of the field that gets Escape. Name and locality are
    // valid, so a save would succeed; a false result thus comes from the way of leaving and not
    // from a refusal.
    void leavingUnsaved() {
        QFETCH(QString, way);
        bool closed = false;
        const bool saved = editModal([&] {
            typeInto(form_->Nume, "pop ion");
            typeInto(form_->Localit, "arini");
            if (way == "Renunt")
                form_->BitBtn1->click();
            else if (way == "close")
                form_->close();
            else
                QTest::keyClick(field(way), Qt::Key_Escape);
            // Noted inside the lambda, because editModal clicks "Renunt" on a form that is still
            // open and would hide a way of leaving that does not work.
            closed = !form_->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(!saved);
        QVERIFY(!form_->Saved);
    }

    void savedIsResetByEachShow() {
        // The first showing ends in a save, the second is cancelled by editModal itself. A flag
        // left over from the first would make the second report a save that did not happen.
        QVERIFY(editModal([&] {
            typeInto(form_->Nume, "pop");
            typeInto(form_->Localit, "arini");
            form_->LbSpeedButton1->click();
        }));
        QVERIFY(!editModal([] {}));
    }

    void codeDrivesSexAndBirthDate() {
        const QDate today = QDate::currentDate();
        TCNPEdit* code = form_->CNP;
        // The first digit alone sets the sex, 2 being a woman. The date needs seven digits:
        // "285031" still shows today, and "2850315" gives 15.03.1985.
        typeText(code, "2");
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("FEMININ"));
        QCOMPARE(form_->DataN->date(), today);
        typeText(code, "85031");
        QCOMPARE(form_->DataN->date(), today);
        typeText(code, "5");
        QCOMPARE(form_->DataN->date(), QDate(1985, 3, 15));

        // Chosen by hand, kept until the code changes again.
        form_->Sex->setCurrentIndex(0);
        form_->DataN->setDate(QDate(1990, 1, 2));
        // Setting the same text again is no change, so the values chosen by hand stay. The 0 typed
        // next is a change, and both are derived from the code anew, although the eighth digit has
        // no part in them.
        code->setText(code->text());
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("MASCULIN"));
        typeText(code, "0");
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("FEMININ"));
        QCOMPARE(form_->DataN->date(), QDate(1985, 3, 15));

        // Without its first digit the code reads 8503150: the leading 8 means a woman, and the
        // date part 50-31-50 names month 31, so the date falls back to today. Typing 1 in front
        // restores 1985 with the sex of a man.
        QTest::keyClick(code, Qt::Key_Home);
        QTest::keyClick(code, Qt::Key_Delete);
        QCOMPARE(code->text(), QStringLiteral("8503150"));
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("FEMININ"));
        QCOMPARE(form_->DataN->date(), today); // month 31
        typeText(code, "1");
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("MASCULIN"));
        QCOMPARE(form_->DataN->date(), QDate(1985, 3, 15));
        // The first digit also selects the century: 7 places the year 85 in 2085, where 1 and 2
        // place it in 1985.
        code->setText("7850315000005");
        QCOMPARE(form_->DataN->date(), QDate(2085, 3, 15));
        code->clear();
        QCOMPARE(form_->Sex->currentText(), QStringLiteral("MASCULIN"));
        QCOMPARE(form_->DataN->date(), today);
    }
};

QTEST_MAIN(TestAddOm)
#include "tst_personform.moc"
