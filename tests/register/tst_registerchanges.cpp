/*
 * Drives the person register through its real windows, as a clerk would, and then reads the table
 * file to see what was stored. Each test gets a new RegisterFixture with its own program folder
 * and windows. The person form and the message box are modal, so the steps inside them are
 * registered first and run while the click that opens the window is still waiting. Checks on the
 * list are made while the register is open; most checks on the stored bytes follow once it has
 * closed. The tests cover adding, changing and deleting, the filter and sort after a write, typing
 * at the keyboard, and input that must be refused or asked about.
 */
#include "RegisterFixture.h"
#include "Typing.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/widgets/BalloonHint.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "register/CNPEdit.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using norvix::store::DbfFile;
using norvix::testing::person;
using norvix::testing::PersonRecord;
using norvix::testing::PersonTable;
using norvix::testing::RawPerson;
using norvix::testing::Sex;
namespace fieldcodec = norvix::store::fieldcodec;

namespace {

// The program folder and the windows of the running test.
std::unique_ptr<RegisterFixture> fixture;

// Filled by position in the tests, so the order of the members matters. The two numbers are line
// indexes in the form's selections. An invalid died or empty remarks leaves the form's own content
// untouched.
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
    // Must be called before the click that opens the form. The steps run after this function has
    // returned, so entry and save are captured by value; references would dangle by then.
    RegisterFixture::whenModal(fixture->AddOm.get(), [entry, save] {
        fixture->AddOm->Nume->setText(entry.name);
        fixture->AddOm->Localit->setEditText(entry.locality);
        fixture->AddOm->Adresa->setText(entry.address);
        fixture->AddOm->Sex->setCurrentIndex(entry.sex);
        fixture->AddOm->DataN->setDate(entry.born);
        fixture->AddOm->Decedat->setCurrentIndex(entry.deceased);
        // Without a date the picker keeps what the form put there, as when the clerk never touches
        // it.
        if (entry.died.isValid())
            fixture->AddOm->DataD->setDate(entry.died);
        if (!entry.remarks.isEmpty())
            fixture->AddOm->Obs->setPlainText(entry.remarks);
        QTest::mouseClick(save ? fixture->AddOm->LbSpeedButton1 : fixture->AddOm->BitBtn1,
                          Qt::LeftButton);
    });
}

// Each stored row's raw field bytes, by field name, in file order.
QList<QMap<QString, QByteArray>> storedRows(const QString& path) {
    QList<QMap<QString, QByteArray>> rows;
    const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
    table.forEachRecord([&](std::uint32_t, const char* record) {
        // In a DBF file a deleted record stays in place with an asterisk in its first byte.
        // Skipping it lets an empty result mean that no person is left, even though the file may
        // still hold the old bytes.
        if (record[0] == '*')
            return;
        QMap<QString, QByteArray> row;
        // Copies the bytes, so a row does not depend on the record buffer after the callback. The
        // tests compare NUMEP directly but trim IDOM, whose value can carry padding.
        for (const auto& field : table.fields())
            row[field.name] = fieldcodec::rawValue(field, record).toByteArray();
        rows.append(row);
    });
    return rows;
}

// The identifier at the list's current position, as text; the tests use it to see where the cursor
// stands after a write.
QString currentId() {
    return fixture->Evidente->Ox->text(QStringLiteral("IDOM"));
}

void add(const Entry& entry) {
    // The order matters: the click returns only after the form has closed, so the steps have to be
    // waiting already.
    fillForm(entry);
    QTest::mouseClick(fixture->Evidente->BitBtn1, Qt::LeftButton);
}

} // namespace

class TestPersonOperations : public QObject {
    Q_OBJECT

private slots:
    // A new fixture for each test, and for each data row, keeps identifiers starting from an
    // unused counter and leaves no person behind from the test before.
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void addStoresEveryColumnAsTyped() {
        // A failed QCOMPARE inside the lambda leaves only the lambda; the register is still closed
        // and the checks after it still run.
        fixture->withRegisterOpen([] {
            // Not deceased, yet with a date of death in the picker, to show that DECEDAT decides
            // whether the date is stored. The address holds both kinds of quotes and the remarks a
            // line break.
            add({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"), 0, QDate(1980, 5, 1), 0,
                 QDate(2001, 1, 1), QStringLiteral("STR. \"UNIRII\" NR. 5, BL. D'ARC"),
                 QStringLiteral("AB\nCD")});
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));
            QCOMPARE(currentId(), QStringLiteral("0"));
            add({QStringLiteral("ANTON MARIA"), QStringLiteral("ARINI"), 1, QDate(1950, 2, 3), 1,
                 QDate(2020, 2, 2)});
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("2"));
            // Identifiers are handed out from 0 upwards, and the list stands on the person just
            // added.
            QCOMPARE(currentId(), QStringLiteral("1"));
            QCOMPARE(fixture->Evidente->SMDBGrid3->currentIndex().row(), 0); // ANTON before POPESCU
        });
        // The counter holds the next identifier to hand out, not the last one used: after 0 and 1
        // it is 2.
        QCOMPARE(fixture->Form1->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("2"));

        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 2);
        // The file keeps the order of adding, so POPESCU is row 0 here although the list shows
        // ANTON first.
        QCOMPARE(rows[0]["IDOM"].trimmed(), QByteArray("0"));
        QCOMPARE(rows[0]["NUMEP"], QByteArray("POPESCU ION"));
        QCOMPARE(rows[0]["ADRESA"], QByteArray("STR. \"UNIRII\" NR. 5, BL. D'ARC"));
        QCOMPARE(rows[0]["LOCALIT"], QByteArray("VALEA"));
        QCOMPARE(rows[0]["SEX"], QByteArray("B"));
        QCOMPARE(rows[0]["DATAN"], QByteArray("19800501"));
        QCOMPARE(rows[0]["DECEDAT"], QByteArray("NU"));
        QCOMPARE(rows[0]["DATAD"], QByteArray()); // null whatever the picker showed
        // The line break typed between AB and CD is stored as a space.
        QCOMPARE(rows[0]["OBS"], QByteArray("AB CD"));
        QCOMPARE(rows[1]["IDOM"].trimmed(), QByteArray("1"));
        QCOMPARE(rows[1]["SEX"], QByteArray("F"));
        QCOMPARE(rows[1]["DECEDAT"], QByteArray("DA"));
        QCOMPARE(rows[1]["DATAD"], QByteArray("20200202"));
    }

    void renuntWritesNothing() {
        fixture->withRegisterOpen([] {
            fillForm({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA")}, false);
            QTest::mouseClick(fixture->Evidente->BitBtn1, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("0"));
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
        // A cancelled form must not use up an identifier either: the counter has not even been
        // written.
        QCOMPARE(fixture->Form1->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QString());
    }

    void modifyFillsTheFormAndStoresNullAgain() {
        fixture->addPerson(person(41, QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1980, 5, 1), {}, QStringLiteral("REMARCA")));
        fixture->withRegisterOpen([] {
            // The values are collected while the form is open and compared only after the double
            // click has returned, once the form is closed.
            QString seenTitle;
            QDate seenDied;
            QString seenDeceased, seenRemarks;
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                seenTitle = fixture->AddOm->Label2->text();
                seenDied = fixture->AddOm->DataD->date();
                seenDeceased = fixture->AddOm->Decedat->currentText();
                seenRemarks = fixture->AddOm->Obs->toPlainText();
                // One field is changed, so the rows below can show both that the save happened and
                // that the other columns kept their values.
                fixture->AddOm->Tata->setText(QStringLiteral("VASILE"));
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            // The double click goes to the middle of the first cell, where the only person is
            // shown.
            QTest::mouseDClick(fixture->Evidente->SMDBGrid3->viewport(), Qt::LeftButton, {},
                               fixture->Evidente->SMDBGrid3
                                   ->visualRect(fixture->Evidente->SMDBGrid3->model()->index(0, 0))
                                   .center());
            QCOMPARE(seenTitle, QStringLiteral("Modificare persoana"));
            // The stored date of death is null, but the picker has to show some day and shows
            // yesterday. Saving must not turn that day into a stored date, which the empty DATAD
            // below confirms.
            QCOMPARE(seenDied, QDate::currentDate().addDays(-1));
            QCOMPARE(seenDeceased, QStringLiteral("NU"));
            QCOMPARE(seenRemarks, QStringLiteral("REMARCA"));
            QCOMPARE(currentId(), QStringLiteral("41"));
        });
        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["IDOM"].trimmed(), QByteArray("41"));
        QCOMPARE(rows[0]["TATA"], QByteArray("VASILE"));
        QCOMPARE(rows[0]["DECEDAT"], QByteArray("NU"));
        QCOMPARE(rows[0]["DATAD"], QByteArray());
        QCOMPARE(rows[0]["OBS"], QByteArray("REMARCA"));
    }

    void aChangedPersonHiddenByTheFilterLeavesTheList() {
        fixture->addPerson(person(0, QStringLiteral("POPA ANA"), QStringLiteral("VALEA"),
                                  Sex::Female, QDate(1980, 5, 1)));
        fixture->addPerson(person(1, QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1981, 5, 1)));
        fixture->withRegisterOpen([] {
            // POP matches both POPA and POPESCU, so both are listed until one of them gets another
            // name.
            fixture->Evidente->Nume->setText(QStringLiteral("POP"));
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("1")));
            RegisterFixture::whenModal(fixture->AddOm.get(), [] {
                fixture->AddOm->Nume->setText(QStringLiteral("ZAHARIA ION"));
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            fixture->Evidente->SMDBGrid3->setFocus();
            // Enter in the list opens the form for the current person, as the double click does in
            // the test above.
            QTest::keyClick(fixture->Evidente->SMDBGrid3, Qt::Key_Return);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));
            // The changed person no longer matches POP, so the cursor has to move to one that is
            // still listed, here POPA ANA.
            QCOMPARE(currentId(), QStringLiteral("0"));
        });
    }

    void addKeepsTheSort() {
        fixture->withRegisterOpen([] {
            add({QStringLiteral("ZAHARIA ION"), QStringLiteral("VALEA"), 0, QDate(1950, 1, 1)});
            // The click on this column title sorts by birth date; the add that follows must not
            // bring back the order by name.
            fixture->Evidente->SMDBGrid3TitleClick(7); // Data nasterii
            add({QStringLiteral("ANTON ION"), QStringLiteral("VALEA"), 0, QDate(1990, 1, 1)});
            // The ordering is the third line of the query. Name and identifier follow the date, so
            // persons born on the same day keep a fixed order.
            QCOMPARE(fixture->Evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY DATAN, NUMEP, IDOM"));
            // Born in 1950, ZAHARIA comes before ANTON of 1990; by name the two would be the other
            // way round. The cursor still goes to the new person, in the second row.
            QCOMPARE(fixture->Evidente->SMDBGrid3->model()->index(0, 0).data().toString(),
                     QStringLiteral("ZAHARIA ION"));
            QCOMPARE(currentId(), QStringLiteral("1"));
        });
    }

    void deleteStandsOnTheNeighbour() {
        // Names and birth dates rise with the identifier, so the neighbours of person 1 are
        // clearly 0 and 2.
        for (int id = 0; id < 3; ++id)
            fixture->addPerson(person(id, QStringLiteral("PERSOANA %1").arg(id),
                                      QStringLiteral("VALEA"), Sex::Male, QDate(1980, 1, 1 + id)));
        fixture->withRegisterOpen([] {
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("1")));
            // The answer is set before the click, because the question is modal and the click
            // waits for it. NU must leave both the count and the position unchanged.
            fixture->answerMessage(QStringLiteral("NU"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("3"));
            QCOMPARE(currentId(), QStringLiteral("1"));

            fixture->answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("2"));
            QCOMPARE(currentId(), QStringLiteral("0")); // the one before

            // The first person has none before, so the cursor has to go to the one that follows.
            fixture->Evidente->Ox->first();
            fixture->answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(currentId(), QStringLiteral("2")); // the new first

            fixture->answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("0"));
            // With the last person gone there is no neighbour on either side, and the list has to
            // be empty without an error.
            QVERIFY(fixture->Evidente->Ox->isEmpty());
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
    }

    void deleteAsksByName() {
        fixture->addPerson(person(7, QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1980, 1, 1)));
        fixture->withRegisterOpen([] {
            QString caption, heading, text;
            QStringList buttons;
            RegisterFixture::whenModal(fixture->Erori.get(), [&] {
                caption = fixture->Erori->windowTitle();
                heading = fixture->Erori->Label1->text();
                text = fixture->Erori->Label2->text();
                // Only the visible buttons belong to this question. They have to be read while the
                // box is open, since none of them is visible after it closes.
                for (QAbstractButton* button : {fixture->Erori->BE1, fixture->Erori->BE2,
                                                fixture->Erori->BE3, fixture->Erori->BE4})
                    if (button->isVisible())
                        buttons << button->text();
                // The second button is NU, so the person is still counted at the end.
                QTest::mouseClick(fixture->Erori->BE2, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("Confirmare"));
            QCOMPARE(heading, QStringLiteral("Sterge persoana"));
            QCOMPARE(text, QStringLiteral("Doriti sa stergem pe POPESCU ION?"));
            QCOMPARE(buttons, (QStringList{"DA", "NU"}));
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));
        });
    }

    void aQuoteInTheFolderNameStaysInThePath() {
        // Assigning directly would build the second fixture before the first one is destroyed, so
        // the reset has to come first.
        fixture.reset(); // the windows are program-wide: one fixture at a time
        // Quotes are part of the folder's name here. Adding and deleting both have to reach the
        // table through that path, and a quote must not end it early.
        fixture = std::make_unique<RegisterFixture>(QStringLiteral("Date \"vechi\"/Data"));
        fixture->withRegisterOpen([] {
            add({QStringLiteral("POPESCU ION"), QStringLiteral("VALEA")});
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));
            fixture->answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("0"));
        });
        QVERIFY(storedRows(fixture->tablePath()).isEmpty());
    }

    // A row another program wrote without an identifier must not be taken for person 0.
    void aRowWithoutIdentifierIsRefusedForModifyAndDelete() {
        fixture->addPerson(person(0, QStringLiteral("BARBU ION"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1980, 1, 1)));
        RawPerson blank(person(0, QStringLiteral("ANTON ANA"), QStringLiteral("ARINI")));
        // The identifier 0 passed above is not written; the field stays blank. A blank read as a
        // number gives 0, which is the identifier of BARBU ION.
        blank.blankId = true;
        blank.storedSex = blank.storedDeceased = QString();
        PersonTable::existing(fixture->tablePath()).addRaw(blank);
        // Taken before the register opens, so the last check can show that neither attempt changed
        // a byte in either row.
        const auto before = storedRows(fixture->tablePath());

        fixture->withRegisterOpen([] {
            // ANTON comes before BARBU, so the first line is the row without an identifier.
            fixture->Evidente->Ox->first();
            QCOMPARE(fixture->Evidente->Ox->text(QStringLiteral("NUMEP")),
                     QStringLiteral("ANTON ANA"));
            // Should the form come up after all, it is saved, and the check below tells.
            QTimer::singleShot(0, fixture->AddOm.get(), [] {
                // A modal form nobody closes would hold up the test. Pressing save here ends it
                // and changes the stored rows, so the comparison at the end fails.
                if (fixture->AddOm->isVisible())
                    QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            // Both refusals use the same hint label, so each text has to be checked before the
            // next click replaces it.
            QCOMPARE(fixture->Form1->Hint1->text(),
                     QStringLiteral(
                         "Persoana nu are un identificator (IDOM) si nu poate fi modificata!"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(
                fixture->Form1->Hint1->text(),
                QStringLiteral("Persoana nu are un identificator (IDOM) si nu poate fi stearsa!"));
            QVERIFY(!fixture->AddOm->isVisible());
            QVERIFY(!fixture->Erori->isVisible());
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("2"));
        });
        QCOMPARE(storedRows(fixture->tablePath()), before);
    }

    // The clerk types the whole form at the keyboard, Enter after each field. The locality's
    // list helps to pick, but only a line chosen with the arrows replaces what was typed, and
    // Enter moves on whether the list is open or not, so the code lands in its own field.
    void aLocalityTypedThenTheCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");   // arrow presses in the open list
        QTest::addColumn<int>("clicked"); // the line clicked in it, -1 none
        QTest::addColumn<QString>("stored");

        QTest::newRow("beginning of two localities") << "bra" << 0 << -1 << "BRA";
        // A single match is not completed on its own either: VALE stays VALE although VALEA is the
        // only locality that begins with it.
        QTest::newRow("beginning of one locality") << "vale" << 0 << -1 << "VALE";
        QTest::newRow("a known locality whole") << "bran" << 0 << -1 << "BRAN";
        QTest::newRow("the first line chosen") << "bra" << 1 << -1 << "BRAN";
        // The list is sorted, BRAN before BRANISTE, although BRANISTE was stored first. The second
        // arrow press therefore reaches BRANISTE, as does a click on index 1, which counts from 0.
        QTest::newRow("the second line chosen") << "bra" << 2 << -1 << "BRANISTE";
        QTest::newRow("a line clicked") << "bra" << 0 << 1 << "BRANISTE";
        QTest::newRow("a new locality") << "zarnesti" << 0 << -1 << "ZARNESTI";
    }

    void aLocalityTypedThenTheCode() {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(int, clicked);
        QFETCH(QString, stored);
        int id = 40;
        // Three persons are stored beforehand, so the one typed in the form becomes the fourth
        // row, index 3.
        for (const char* locality : {"VALEA", "BRANISTE", "BRAN"})
            fixture->addPerson(person(id++, QStringLiteral("BARBU ION"), QLatin1String(locality),
                                      Sex::Male, QDate(1980, 1, 1)));
        QString focusAfterLocality;
        fixture->withRegisterOpen([&] {
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                // The keys go to the window, not to a named field, so the focus decides where they
                // land. A field that fails to pass the focus on would receive the next text as
                // well.
                QWindow* keyboard = fixture->AddOm->windowHandle();
                const auto enter = [keyboard] {
                    QTest::keyClick(keyboard, Qt::Key_Return);
                };
                typeAtKeyboard(keyboard, QStringLiteral("popescu ana"));
                for (int field = 0; field < 4; ++field) // the name, the parents, the address
                    enter();
                typeAtKeyboard(keyboard, typed);
                for (int i = 0; i < downs; ++i)
                    QTest::keyClick(keyboard, Qt::Key_Down);
                if (clicked >= 0) {
                    // The list belongs to the completer and is a window of its own, so the click
                    // is sent to its viewport at the position of the chosen line.
                    QAbstractItemView* list = fixture->AddOm->Localit->completer()->popup();
                    QVERIFY(list->isVisible());
                    const QModelIndex line = list->model()->index(clicked, 0);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualRect(line).center());
                }
                enter();
                // There may be no focus widget at all; the name then stays empty and the
                // comparison with CNP fails, with no null pointer used.
                if (QWidget* focus = QApplication::focusWidget())
                    focusAfterLocality = focus->objectName();
                // The clerk types only the code. Its first digit 2 and the digits 840709 give a
                // woman born on 9 July 1984, and the stored SEX and DATAN are checked against
                // that.
                typeAtKeyboard(keyboard, QStringLiteral("2840709080022"));
                enter();
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(focusAfterLocality, QStringLiteral("CNP"));
        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[3]["NUMEP"], QByteArray("POPESCU ANA"));
        // The localities are typed in small letters and stored in capitals, as is the name.
        QCOMPARE(rows[3]["LOCALIT"], stored.toLatin1());
        QCOMPARE(rows[3]["CNP"], QByteArray("2840709080022"));
        QCOMPARE(rows[3]["SEX"], QByteArray("F"));
        QCOMPARE(rows[3]["DATAN"], QByteArray("19840709"));
    }

    // After every write the selection offers the table's localities, a new one at once, and
    // keeps the locality the clerk chose, with its filter, even when no one is left in it.
    void theLocalityListFollowsTheWrites() {
        fixture->addPerson(person(0, QStringLiteral("BARBU ION"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1980, 1, 1)));
        fixture->addPerson(person(1, QStringLiteral("POPA ANA"), QStringLiteral("ARINI"),
                                  Sex::Female, QDate(1981, 1, 1)));
        // Reads the selection afresh at each call, so the same lambda serves before and after a
        // write and at the second opening.
        const auto items = [] {
            QStringList shown;
            for (int i = 0; i < fixture->Evidente->Localit->count(); ++i)
                shown << fixture->Evidente->Localit->itemText(i);
            return shown;
        };
        fixture->withRegisterOpen([&] {
            add({QStringLiteral("RADU ION"), QStringLiteral("ZARNESTI")});
            QCOMPARE(items(), QStringList({"* indiferent *", "ARINI", "VALEA", "ZARNESTI"}));
            QCOMPARE(fixture->Evidente->Localit->currentIndex(), 0);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("3"));

            // Lines: 0 for no choice, 1 ARINI, 2 VALEA. Choosing one filters the list at once,
            // leaving BARBU ION.
            fixture->Evidente->Localit->setCurrentIndex(2); // VALEA
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));
            add({QStringLiteral("DUMA ELENA"), QStringLiteral("BRAN"), 1});
            QCOMPARE(items(),
                     QStringList({"* indiferent *", "ARINI", "BRAN", "VALEA", "ZARNESTI"}));
            QCOMPARE(fixture->Evidente->Localit->currentText(), QStringLiteral("VALEA"));
            QCOMPARE(fixture->Evidente->Ox->filterText(), QStringLiteral("(LOCALIT='VALEA')"));
            // DUMA ELENA was added in BRAN, so the filter hides her and the count stays at 1.
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("1"));

            // The only person of VALEA moves away: VALEA stays chosen, and the list is empty.
            RegisterFixture::whenModal(fixture->AddOm.get(), [] {
                fixture->AddOm->Localit->setEditText(QStringLiteral("ARINI"));
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->Localit->currentText(), QStringLiteral("VALEA"));
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("0"));
            // FilterBusy has to be back at 0 after the writes, and the next choice must still take
            // effect: without a locality, all four persons are counted.
            QCOMPARE(fixture->Evidente->FilterBusy, 0);
            fixture->Evidente->Localit->setCurrentIndex(0);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("4"));
        });
        // The next opening offers only the localities the table holds.
        fixture->withRegisterOpen([&] {
            // BARBU ION moved to ARINI, so no row holds VALEA any more. It stayed in the selection
            // only while it was the clerk's choice.
            QCOMPARE(items(), QStringList({"* indiferent *", "ARINI", "BRAN", "ZARNESTI"}));
        });
    }

    // A code that another person holds is asked about; NU leaves the form as it was, DA saves.
    // Changing the holder itself asks nothing.
    void aRepeatedCodeIsAskedAbout() {
        const QString code = QStringLiteral("2840709080022");
        PersonRecord holder = person(40, QStringLiteral("POPESCU ANA"), QStringLiteral("VALEA"),
                                     Sex::Female, QDate(1984, 7, 9));
        // person() takes no code, so it is set here; the same code is typed for a second person
        // below.
        holder.code = code;
        fixture->addPerson(holder);
        fixture->withRegisterOpen([&] {
            QString asked, askedAgain;
            QStringList heldAfterNo;
            bool openAfterNo = false;
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                fixture->AddOm->Nume->setText(QStringLiteral("IONESCU ANA"));
                fixture->AddOm->Localit->setEditText(QStringLiteral("ARINI"));
                fixture->AddOm->CNP->setText(code);
                fixture->AddOm->Obs->setPlainText(QStringLiteral("A DOUA"));
                // This question opens on top of the form, so its answer is set inside the form's
                // own steps, just before the save that raises it. The text shown is handed back
                // through the pointer.
                fixture->answerMessage(QStringLiteral("NU"), &asked);
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
                // Read before the second save, since a successful save closes the form and the
                // state after NU would be lost.
                openAfterNo = fixture->AddOm->isVisible();
                heldAfterNo = {fixture->AddOm->Nume->text(), fixture->AddOm->Localit->currentText(),
                               fixture->AddOm->CNP->text(), fixture->AddOm->Obs->toPlainText()};
                fixture->answerMessage(QStringLiteral("DA"), &askedAgain);
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->BitBtn1, Qt::LeftButton);
            QCOMPARE(asked, QStringLiteral("C.N.P.-ul 2840709080022 apartine deja persoanei "
                                           "POPESCU ANA. Salvati totusi?"));
            QVERIFY(openAfterNo);
            QCOMPARE(heldAfterNo, QStringList({"IONESCU ANA", "ARINI", code, "A DOUA"}));
            // The refusal is not remembered: saving again asks the same question, and only DA lets
            // the second person in.
            QCOMPARE(askedAgain, asked);
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("2"));

            // The holder changed: only the other one is named; alone, nothing is asked.
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("40")));
            QString named;
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                // The holder itself is left out of the search for the code, so the question names
                // IONESCU ANA and not POPESCU ANA.
                fixture->answerMessage(QStringLiteral("DA"), &named);
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            QCOMPARE(named, QStringLiteral("C.N.P.-ul 2840709080022 apartine deja persoanei "
                                           "IONESCU ANA. Salvati totusi?"));
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("NUMEP"),
                                                  QStringLiteral("IONESCU ANA")));
            // With the second person deleted, the code belongs to the holder alone again, and a
            // deleted row must not raise the question.
            fixture->answerMessage(QStringLiteral("DA"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("40")));
            bool savedAlone = false;
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                fixture->AddOm->Tata->setText(QStringLiteral("ION"));
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
                // No answer is prepared this time. The form closing at once shows that the save
                // went through without a question.
                savedAlone = !fixture->AddOm->isVisible();
                // If the form is still open it is closed by hand, so that the test ends with a
                // failed check and does not wait on a modal window.
                if (!savedAlone)
                    fixture->AddOm->BitBtn1->click();
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            QVERIFY(savedAlone);
            QVERIFY(!fixture->Erori->isVisible());
        });
        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["TATA"], QByteArray("ION"));
    }

    // Neither the code nor the picker invents a birth date for a person stored without one.
    void aPersonWithoutBirthDateKeepsNone() {
        PersonRecord unborn = person(5, QStringLiteral("POPA ION"), QStringLiteral("VALEA"));
        // The code itself carries a date, 1 May 1980, which the form could fill in. Opening and
        // saving must leave the stored birth date empty all the same.
        unborn.code = QStringLiteral("1800501123455");
        fixture->addPerson(unborn);
        fixture->withRegisterOpen([] {
            bool shownEmpty = false;
            RegisterFixture::whenModal(fixture->AddOm.get(), [&] {
                // Both are checked: the picker reports no date, and the field shows no text that a
                // clerk could take for one.
                shownEmpty = !fixture->AddOm->DataN->hasDate() &&
                             fixture->AddOm->DataN->text().trimmed().isEmpty();
                QTest::mouseClick(fixture->AddOm->LbSpeedButton1, Qt::LeftButton);
            });
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            QVERIFY(shownEmpty);
        });
        const auto rows = storedRows(fixture->tablePath());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["DATAN"], QByteArray());
        // The code is written back unchanged, so the empty date does not come at the cost of
        // losing it.
        QCOMPARE(rows[0]["CNP"], QByteArray("1800501123455"));
    }

    // A date typed whole after a click into the year is the date taken, in the form and in the
    // register's interval.
    void aDateTypedAfterAClickIsTheDate_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("taken");
        // The same typing is tried in two pickers, the birth date of the form and the start of the
        // register's interval. The picker's name is part of the row name, so a failure tells which
        // one it was.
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
        // QCOMPARE leaves a function with a bare return, so this lambda returns nothing and hands
        // the date over through result. If the section check fails, result stays invalid and
        // cannot match the expected date.
        const auto typeIn = [&](QDateEdit* edit) {
            // A known date fixes the text at 20.12.1991, from which the position of the click is
            // measured.
            edit->setDate(QDate(1991, 12, 20));
            edit->window()->activateWindow();
            auto* text = edit->findChild<QLineEdit*>();
            // Into the year: "20.12.19|91".
            const int x = text->fontMetrics().horizontalAdvance(QStringLiteral("20.12.19")) + 3;
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
            // Makes sure the click did reach the year. If it had landed in the day, typing from
            // the day onwards would prove nothing.
            QCOMPARE(edit->currentSection(), QDateTimeEdit::YearSection);
            QTest::keyClicks(edit, typed);
            result = edit->date();
        };
        if (picker == QLatin1String("form")) {
            fixture->AddOm->show();
            // The form is shown directly here, not as a modal window, so no steps are registered.
            // The click needs a window that is already on the screen.
            QVERIFY(QTest::qWaitForWindowExposed(fixture->AddOm.get()));
            typeIn(fixture->AddOm->DataN);
            fixture->AddOm->hide();
        } else {
            // This picker lives in the register window, which has to be open while the date is
            // typed.
            fixture->withRegisterOpen([&] { typeIn(fixture->Evidente->DataN0); });
        }
        QCOMPARE(result, taken);
    }

    void anEmptyListRefusesModifyAndDelete() {
        // The table has no rows. Each button answers with a hint of its own, and the form must not
        // open for a person who does not exist.
        fixture->withRegisterOpen([] {
            QTest::mouseClick(fixture->Evidente->LbSpeedButton1, Qt::LeftButton);
            QCOMPARE(fixture->Form1->Hint1->text(),
                     QStringLiteral("ALegeti mai inati o persoana!"));
            QTest::mouseClick(fixture->Evidente->LbSpeedButton2, Qt::LeftButton);
            QCOMPARE(fixture->Form1->Hint1->text(), QStringLiteral("Nu aveti ce sterge!"));
            QVERIFY(!fixture->AddOm->isVisible());
        });
    }
};

// The windows under test are widgets, so the test needs a full application object with access to a
// screen platform.
QTEST_MAIN(TestPersonOperations)
#include "tst_registerchanges.moc"
