/*
 * Runs the register window together with the person form and the message window, and checks
 * adding, changing and deleting persons from the click to the bytes in the table file. Every test
 * gets a fresh fixture, since the windows are reached through program-wide pointers. Opening a
 * modal window blocks the click that opens it, so the answer to it is scheduled first and the
 * click comes after. Results are read twice: in the open register, as count and current row, and
 * in several tests from the file itself once the register is closed.
 */
#include "RegisterFixture.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "app/Windows.h"
#include "platform/widgets/BalloonHint.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "register/CNPEdit.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/Query.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using norvix::store::DbfFile;
using norvix::store::ParameterValue;
using norvix::store::Query;
namespace fieldcodec = norvix::store::fieldcodec;

namespace {

// The tests fill this by position, so a new member belongs at the end. sex and deceased are
// indexes into the form's combo boxes; the defaults describe a living man with a birth date, which
// leaves name and locality to be given.
struct Entry {
    QString name;
    QString locality;
    int sex = 0; // MASCULIN
    QDate born = QDate(1980, 5, 1);
    int deceased = 0; // NU
    QDate died = {};
    QString address = {};
    QString remarks = {};
};

// What a clerk types into the person form, then "Memoreaza" (or "Renunt").
void fillForm(const Entry& entry, bool save = true) {
    // Entry and flag are captured by value, because the lambda runs when the form comes up, after
    // fillForm has returned. Call this before the click that opens the form.
    RegisterFixture::whenModal(AddOm, [entry, save] {
        AddOm->Nume->setText(entry.name);
        AddOm->Localit->setEditText(entry.locality);
        AddOm->Adresa->setText(entry.address);
        AddOm->Sex->setCurrentIndex(entry.sex);
        AddOm->DataN->setDate(entry.born);
        AddOm->Decedat->setCurrentIndex(entry.deceased);
        // An invalid date or empty remarks mean "leave the field as the form prepared it", so such
        // an entry cannot be used to clear either of them.
        if (entry.died.isValid())
            AddOm->DataD->setDate(entry.died);
        if (!entry.remarks.isEmpty())
            AddOm->Obs->setPlainText(entry.remarks);
        QTest::mouseClick(save ? AddOm->LbSpeedButton1 : AddOm->BitBtn1, Qt::LeftButton);
    });
}

// Each stored row's raw field bytes, by field name, in file order.
QList<QMap<QString, QByteArray>> storedRows(const QString& path) {
    // Reads the file directly, past the program's queries, so that a value written wrongly and
    // read back wrongly in the same way is still noticed.
    QList<QMap<QString, QByteArray>> rows;
    const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
    table.forEachRecord([&](std::uint32_t, const char* record) {
        // In a dBASE table the first byte of a record is the deletion mark. A deleted row stays in
        // the file with '*' there until the table is packed, so without this test deleted persons
        // would still be counted.
        if (record[0] == '*')
            return;
        QMap<QString, QByteArray> row;
        // The bytes are copied out of the record into the map. Numbers in this format are padded
        // with blanks, which is why the tests trim IDOM before they compare it.
        for (const auto& field : table.fields())
            row[field.name] = fieldcodec::rawValue(field, record).toByteArray();
        rows.append(row);
    });
    return rows;
}

// Identifier of the person the register's list stands on, as text; the tests use it to see where
// the selection went after an operation.
QString currentId() {
    return Evidente->Ox->text(QStringLiteral("IDOM"));
}

// The form's answer is scheduled first, then the click opens the form. mouseClick returns once the
// form has closed, so the caller can check the list straight away. The register has to be open.
void add(const Entry& entry) {
    fillForm(entry);
    QTest::mouseClick(Evidente->BitBtn1, Qt::LeftButton);
}

} // namespace

class TestPersonOperations : public QObject {
    Q_OBJECT

    std::unique_ptr<RegisterFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void addStoresEveryColumnAsTyped() {
        fixture->withRegisterOpen([this] {
            add({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"), 0, QDate(1980, 5, 1), 0,
                 QDate(2001, 1, 1), QStringLiteral("STR. \"UNIRII\" NR. 5, BL. D'ARC"),
                 QStringLiteral("AB\nCD")});
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("1"));
            // Identifiers start at 0, and the list stands on the person just added. The second
            // person gets 1 and is current too, although sorting by name puts her in the first
            // row.
            QCOMPARE(currentId(), QStringLiteral("0"));
            add({QStringLiteral("ANTON MARIA"), QStringLiteral("ARINI"), 1, QDate(1950, 2, 3), 1,
                 QDate(2020, 2, 2)});
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("2"));
            QCOMPARE(currentId(), QStringLiteral("1"));
            QCOMPARE(Evidente->SMDBGrid3->currentIndex().row(), 0); // ANTON before POPESCU
        });
        // The setting holds the next free identifier: two persons took 0 and 1, so 2 is kept for
        // the one to come.
        QCOMPARE(Form1->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("2"));

        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["IDOM"].trimmed(), QByteArray("0"));
        QCOMPARE(rows[0]["NUMEP"], QByteArray("POPESCU ION"));
        QCOMPARE(rows[0]["ADRESA"], QByteArray("STR. \"UNIRII\" NR. 5, BL. D'ARC"));
        QCOMPARE(rows[0]["LOCALIT"], QByteArray("VALEA"));
        // The index chosen in the form is stored as a letter or a word: 0 gives B for a man and 1
        // gives F for a woman, while the deceased box gives NU or DA. Dates are stored as year,
        // month and day, so 1 May 1980 is 19800501.
        QCOMPARE(rows[0]["SEX"], QByteArray("B"));
        QCOMPARE(rows[0]["DATAN"], QByteArray("19800501"));
        QCOMPARE(rows[0]["DECEDAT"], QByteArray("NU"));
        QCOMPARE(rows[0]["DATAD"], QByteArray()); // null whatever the picker showed
        QCOMPARE(rows[0]["OBS"], QByteArray("ABCD"));
        QCOMPARE(rows[1]["IDOM"].trimmed(), QByteArray("1"));
        QCOMPARE(rows[1]["SEX"], QByteArray("F"));
        QCOMPARE(rows[1]["DECEDAT"], QByteArray("DA"));
        QCOMPARE(rows[1]["DATAD"], QByteArray("20200202"));
    }

    void renuntWritesNothing() {
        fixture->withRegisterOpen([] {
            fillForm({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA")}, false);
            QTest::mouseClick(Evidente->BitBtn1, Qt::LeftButton);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("0"));
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
        // A cancelled form must not use up an identifier: the setting is still absent, as the
        // first person has yet to be saved.
        QCOMPARE(Form1->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")), QString());
    }

    void modifyFillsTheFormAndStoresNullAgain() {
        // Has no death date. The picker cannot show that for a living person and offers yesterday
        // instead, so the test checks that this stand-by date is not written back when the person
        // is saved as NU.
        fixture->addPerson({41,
                            QStringLiteral("POPESCU ION"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("B"),
                            QDate(1980, 5, 1),
                            {},
                            QStringLiteral("REMARCA")});
        fixture->withRegisterOpen([] {
            QString seenTitle;
            QDate seenDied;
            QString seenDeceased, seenRemarks;
            // Capturing by reference is fine here: the lambda runs within the double click below,
            // while these variables are still in scope.
            RegisterFixture::whenModal(AddOm, [&] {
                seenTitle = AddOm->Label2->text();
                seenDied = AddOm->DataD->date();
                seenDeceased = AddOm->Decedat->currentText();
                seenRemarks = AddOm->Obs->toPlainText();
                AddOm->Tata->setText(QStringLiteral("VASILE"));
                QTest::mouseClick(AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseDClick(
                Evidente->SMDBGrid3->viewport(), Qt::LeftButton, {},
                Evidente->SMDBGrid3->visualRect(Evidente->SMDBGrid3->model()->index(0, 0))
                    .center());
            QCOMPARE(seenTitle, QStringLiteral("Modificare persoana"));
            QCOMPARE(seenDied, QDate::currentDate().addDays(-1));
            QCOMPARE(seenDeceased, QStringLiteral("NU"));
            QCOMPARE(seenRemarks, QStringLiteral("REMARCA"));
            QCOMPARE(currentId(), QStringLiteral("41"));
        });
        const auto rows = storedRows(fixture->tablePath());
        // One row with the old identifier shows that the person was rewritten in place; a change
        // stored as an insert would leave two rows or a new number.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["IDOM"].trimmed(), QByteArray("41"));
        QCOMPARE(rows[0]["TATA"], QByteArray("VASILE"));
        QCOMPARE(rows[0]["DECEDAT"], QByteArray("NU"));
        QCOMPARE(rows[0]["DATAD"], QByteArray());
        QCOMPARE(rows[0]["OBS"], QByteArray("REMARCA"));
    }

    void aChangedPersonHiddenByTheFilterLeavesTheList() {
        fixture->addPerson({0,
                            QStringLiteral("POPA ANA"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("F"),
                            QDate(1980, 5, 1),
                            {}});
        fixture->addPerson({1,
                            QStringLiteral("POPESCU ION"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("B"),
                            QDate(1981, 5, 1),
                            {}});
        fixture->withRegisterOpen([] {
            // The filter POP matches both POPA and POPESCU. Once person 1 is renamed ZAHARIA it no
            // longer matches, so the refreshed list holds one person and the selection has to move
            // to person 0.
            Evidente->Nume->setText(QStringLiteral("POP"));
            QVERIFY(Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("1")));
            RegisterFixture::whenModal(AddOm, [] {
                AddOm->Nume->setText(QStringLiteral("ZAHARIA ION"));
                QTest::mouseClick(AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            // Enter is handled by the list, so it gets the focus first. The form's answer is
            // already scheduled at this point, as the key press opens the form.
            Evidente->SMDBGrid3->setFocus();
            QTest::keyClick(Evidente->SMDBGrid3, Qt::Key_Return);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("1"));
            QCOMPARE(currentId(), QStringLiteral("0"));
        });
    }

    void addKeepsTheSort() {
        fixture->withRegisterOpen([] {
            // Chosen so that the two orders differ: by name ANTON comes first, by birth date
            // ZAHARIA does, 1950 before 1990. ZAHARIA in row 0 after the second add shows that the
            // chosen sort is still in force, with the new person current in row 1.
            add({QStringLiteral("ZAHARIA ION"), QStringLiteral("VALEA"), 0, QDate(1950, 1, 1)});
            Evidente->SMDBGrid3TitleClick(7); // Data nasterii
            add({QStringLiteral("ANTON ION"), QStringLiteral("VALEA"), 0, QDate(1990, 1, 1)});
            // Index 2 is the third line of the query text, where the sort stands. value() gives an
            // empty string for a missing line, so the comparison fails without reading past the
            // end.
            QCOMPARE(Evidente->Ox->lines().value(2), QStringLiteral("ORDER BY DATAN"));
            QCOMPARE(Evidente->SMDBGrid3->model()->index(0, 0).data().toString(),
                     QStringLiteral("ZAHARIA ION"));
            QCOMPARE(currentId(), QStringLiteral("1"));
        });
    }

    // Follows three persons, 0, 1 and 2. NU keeps all of them and the selection; deleting 1 moves
    // to 0, the one before. Deleting 0 has nothing before it, so the list stands on 2, and
    // deleting that leaves it empty.
    void deleteStandsOnTheNeighbour() {
        for (int id = 0; id < 3; ++id)
            fixture->addPerson({id,
                                QStringLiteral("PERSOANA %1").arg(id),
                                QStringLiteral("VALEA"),
                                QStringLiteral("B"),
                                QDate(1980, 1, 1 + id),
                                {}});
        fixture->withRegisterOpen([] {
            QVERIFY(Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("1")));
            // The answer is set up before each click, because the click opens the question and
            // waits for it. One call serves one question, so it is repeated for every deletion.
            RegisterFixture::answerMessage(QStringLiteral("NU"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("3"));
            QCOMPARE(currentId(), QStringLiteral("1"));

            RegisterFixture::answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("2"));
            QCOMPARE(currentId(), QStringLiteral("0")); // the one before

            Evidente->Ox->first();
            RegisterFixture::answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(currentId(), QStringLiteral("2")); // the new first

            RegisterFixture::answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("0"));
            QVERIFY(Evidente->Ox->isEmpty());
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
    }

    void deleteAsksByName() {
        fixture->addPerson({7,
                            QStringLiteral("POPESCU ION"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("B"),
                            QDate(1980, 1, 1),
                            {}});
        fixture->withRegisterOpen([] {
            QString caption, heading, text;
            QStringList buttons;
            RegisterFixture::whenModal(Erori, [&] {
                caption = Erori->windowTitle();
                heading = Erori->Label1->text();
                text = Erori->Label2->text();
                // The message window has four buttons and shows as many as the question needs.
                // Their visibility is read while the window is open, since all of them count as
                // hidden once it has closed.
                for (QAbstractButton* button : {Erori->BE1, Erori->BE2, Erori->BE3, Erori->BE4})
                    if (button->isVisible())
                        buttons << button->text();
                // The second button is NU, so the question is answered without deleting and the
                // count below stays at 1.
                QTest::mouseClick(Erori->BE2, Qt::LeftButton);
            });
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("Confirmare"));
            QCOMPARE(heading, QStringLiteral("Sterge persoana"));
            QCOMPARE(text, QStringLiteral("Doriti sa stergem pe POPESCU ION?"));
            QCOMPARE(buttons, (QStringList{"DA", "NU"}));
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("1"));
        });
    }

    void aQuoteInTheFolderNameStaysInThePath() {
        fixture.reset(); // the windows are program-wide: one fixture at a time
        // The reset above cannot be left out: make_unique would build the new fixture before the
        // assignment destroyed the old one. The query text puts the table path in double quotes,
        // so a quote inside the folder name must not end the path early, neither when adding nor
        // when deleting.
        fixture = std::make_unique<RegisterFixture>(QStringLiteral("Date \"vechi\"/Data"));
        fixture->withRegisterOpen([] {
            add({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA")});
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("1"));
            RegisterFixture::answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("0"));
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
    }

    // A row another program wrote without an identifier must not be taken for person 0.
    void aRowWithoutIdentifierIsRefusedForModifyAndDelete() {
        // Person 0 is there on purpose: an empty identifier read as a number gives 0, and a change
        // or deletion made with it would hit this row. BARBU sorts after ANTON, so the row without
        // an identifier comes first in the list.
        fixture->addPerson({0,
                            QStringLiteral("BARBU ION"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("B"),
                            QDate(1980, 1, 1),
                            {}});
        Query blank;
        blank.addLine(
            QStringLiteral("INSERT INTO \"%1\" (IDOM, NUMEP, LOCALIT)").arg(fixture->tablePath()));
        blank.addLine(QStringLiteral("VALUES (:IDOM, 'ANTON ANA', 'ARINI')"));
        // The identifier is bound as null, so the column is stored without a value and not as 0.
        blank.bindParameter(QStringLiteral("IDOM"), ParameterValue::null());
        blank.execute();
        const auto before = storedRows(fixture->tablePath());

        fixture->withRegisterOpen([] {
            Evidente->Ox->first();
            QCOMPARE(Evidente->Ox->text(QStringLiteral("NUMEP")), QStringLiteral("ANTON ANA"));
            // Should the form come up after all, it is saved, and the check below tells.
            QTimer::singleShot(0, AddOm, [] {
                // The zero timer fires in the event loop of a modal form and keeps the test from
                // waiting there for good. If the form is not up, it does nothing.
                if (AddOm->isVisible())
                    QTest::mouseClick(AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(Evidente->LbSpeedButton1, Qt::LeftButton);
            QCOMPARE(Form1->Hint1->text(),
                     QStringLiteral(
                         "Persoana nu are un identificator (IDOM) si nu poate fi modificata!"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(
                Form1->Hint1->text(),
                QStringLiteral("Persoana nu are un identificator (IDOM) si nu poate fi stearsa!"));
            QVERIFY(!AddOm->isVisible());
            QVERIFY(!Erori->isVisible());
            QCOMPARE(Evidente->TotalPers->text(), QStringLiteral("2"));
        });
        // All the fields of both rows are compared as raw bytes, so a change to person 0 shows as
        // clearly as one to the row without an identifier.
        QCOMPARE(storedRows(fixture->tablePath()), before);
    }

    // The locality list helps to pick, but a new locality is stored exactly as typed.
    void aNewLocalityIsStoredAsTyped() {
        fixture->addPerson({41,
                            QStringLiteral("BARBU ION"),
                            QStringLiteral("VALEA"),
                            QStringLiteral("B"),
                            QDate(1980, 1, 1),
                            {}});
        // Adds a person with the locality typed key by key and returns what the new row holds. It
        // can read the current row because the list stands on the person just added.
        const auto typeLocality = [](const QString& keys, bool pickFirst) {
            RegisterFixture::whenModal(AddOm, [keys, pickFirst] {
                AddOm->Nume->setText(QStringLiteral("POPA ION"));
                AddOm->Localit->setFocus();
                AddOm->Localit->lineEdit()->selectAll();
                // The keys go to the window and not to the combo box, so they reach whatever has
                // the focus, the open list included, as they would from a keyboard.
                QWindow* window = AddOm->windowHandle();
                // The key codes of Qt's letter keys equal the codes of the capital letters, so
                // `keys` has to be written in capitals.
                for (QChar key : keys)
                    QTest::keyClick(window, Qt::Key(key.unicode()));
                if (pickFirst)
                    QTest::keyClick(window, Qt::Key_Down);
                // Enter closes the list, if it is open, and moves on.
                for (int i = 0; i < 2 && AddOm->Localit->hasFocus(); ++i)
                    QTest::keyClick(window, Qt::Key_Return);
                QVERIFY(!AddOm->Localit->hasFocus());
                QTest::mouseClick(AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(Evidente->BitBtn1, Qt::LeftButton);
            return Evidente->Ox->text(QStringLiteral("LOCALIT"));
        };
        fixture->withRegisterOpen([&] {
            // VALE is the beginning of the known VALEA and must not be completed to it. In the
            // second call the Down key takes an entry from the list, and the whole name is stored
            // though two letters were typed.
            QCOMPARE(typeLocality(QStringLiteral("VALE"), false), QStringLiteral("VALE"));
            QCOMPARE(typeLocality(QStringLiteral("VA"), true), QStringLiteral("VALEA"));
        });
    }

    // Neither the code nor the picker invents a birth date for a person stored without one.
    void aPersonWithoutBirthDateKeepsNone() {
        // The row has a code but no birth date. The code would give 1 May 1980 if loading it into
        // the form counted as typing it, so a DATAN still empty after an unchanged save shows that
        // it does not.
        Query unborn;
        unborn.addLine(QStringLiteral("INSERT INTO \"%1\" (IDOM, NUMEP, LOCALIT, CNP, SEX, DATAN, "
                                      "DECEDAT)")
                           .arg(fixture->tablePath()));
        unborn.addLine(QStringLiteral("VALUES (5, 'POPA ION', 'VALEA', '1800501123455', 'B', "
                                      "NULL, 'NU')"));
        unborn.execute();
        fixture->withRegisterOpen([] {
            bool shownEmpty = false;
            RegisterFixture::whenModal(AddOm, [&] {
                // Both the state and the text are checked: the picker must know that it has no
                // date and must also show none to the clerk.
                shownEmpty = !AddOm->DataN->hasDate() && AddOm->DataN->text().trimmed().isEmpty();
                QTest::mouseClick(AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(Evidente->LbSpeedButton1, Qt::LeftButton);
            QVERIFY(shownEmpty);
        });
        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["DATAN"], QByteArray());
        QCOMPARE(rows[0]["CNP"], QByteArray("1800501123455"));
    }

    // A date typed whole after a click into the year is the date taken, in the form and in the
    // register's interval.
    void aDateTypedAfterAClickIsTheDate_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("taken");
        // Two pickers with two spellings each make four rows. With one-digit parts the typed dot
        // has to end the day and the month, so that 5.5.1950 is taken like 05.05.1950.
        for (const char* picker : {"form", "register"}) {
            QTest::addRow("%s, whole date", picker) << picker << "05.05.1950" << QDate(1950, 5, 5);
            QTest::addRow("%s, one-digit day and month", picker)
                << picker << "5.5.1950" << QDate(1950, 5, 5);
        }
    }

    void aDateTypedAfterAClickIsTheDate() {
        QFETCH(QString, picker);
        QFETCH(QString, typed);
        QFETCH(QDate, taken);
        QDate result;
        // Starts from 20.12.1991 and clicks inside the year. The first digits typed must go to the
        // day even though the click chose the year section; otherwise they would be taken as part
        // of the year.
        const auto typeIn = [&](QDateEdit* edit) {
            edit->setDate(QDate(1991, 12, 20));
            edit->window()->activateWindow();
            auto* text = edit->findChild<QLineEdit*>();
            // Into the year: "20.12.19|91".
            const int x = text->fontMetrics().horizontalAdvance(QStringLiteral("20.12.19")) + 3;
            // The position is measured with the field's own font: the width of "20.12.19" and
            // three pixels more, so it falls in the year whatever the font. The check after it
            // makes sure that the click landed there.
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
            QCOMPARE(edit->currentSection(), QDateTimeEdit::YearSection);
            QTest::keyClicks(edit, typed);
            result = edit->date();
        };
        if (picker == QLatin1String("form")) {
            AddOm->show();
            QVERIFY(QTest::qWaitForWindowExposed(AddOm));
            typeIn(AddOm->DataN);
            AddOm->hide();
        } else {
            // The interval picker belongs to the register and is tried while that window is open.
            // The form's picker needs no modal run: the form is simply shown and hidden again.
            fixture->withRegisterOpen([&] { typeIn(Evidente->DataN0); });
        }
        QCOMPARE(result, taken);
    }

    void anEmptyListRefusesModifyAndDelete() {
        fixture->withRegisterOpen([] {
            // With no person in the list both buttons must answer with a balloon alone. No reply
            // is scheduled for a form or a question, as neither is expected to open.
            QTest::mouseClick(Evidente->LbSpeedButton1, Qt::LeftButton);
            QCOMPARE(Form1->Hint1->text(), QStringLiteral("ALegeti mai inati o persoana!"));
            QTest::mouseClick(Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(Form1->Hint1->text(), QStringLiteral("Nu aveti ce sterge!"));
            QVERIFY(!AddOm->isVisible());
        });
    }
};

QTEST_MAIN(TestPersonOperations)
#include "tst_personops.moc"
