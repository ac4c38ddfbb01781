/*
 * Drives the register window through its own widgets and checks what the user would see against
 * what the query holds. Before each test init() builds a fresh fixture with seven persons, and
 * cleanup() drops it, so no selection or order leaks from one test to the next. A test passes its
 * steps to withRegisterOpen(), changes a field or clicks a title, then compares the filter text,
 * the order clause, the total and the grid rows. The expected names and counts all follow from the
 * seven records in init(), so changing one of them shifts results in many tests.
 */
#include "RegisterFixture.h"

#include "app/Unit1.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "register/EvidenteU.h"
#include "store/Query.h"
#include "store/QueryModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

using norvix::platform::DataGrid;

using norvix::testing::person;
using norvix::testing::PersonRecord;
using norvix::testing::Sex;

namespace {

// The program folder and the windows of the running test.
std::unique_ptr<RegisterFixture> fixture;

// Walks the box by index, so the result keeps the order in which the entries are offered, and a
// test can rely on an entry's place in it.
QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The names the grid shows, top to bottom.
QStringList shownNames() {
    QStringList names;
    const QAbstractItemModel* model = fixture->Evidente->SMDBGrid3->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// Reads the record the query stands on. The grid's names can't tell namesakes apart, so tests that
// care about identity compare this value.
QString currentId() {
    return fixture->Evidente->Ox->text(QStringLiteral("IDOM"));
}

} // namespace

// QCOMPARE and QVERIFY return from the function they stand in. Inside the lambdas given to
// withRegisterOpen() a failure ends just that lambda, and the code after the call still runs.
class TestRegister : public QObject {
    Q_OBJECT

    const QDate today = QDate::currentDate();

private slots:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // The set is chosen for its edges: three names begin with POP, one holds a quote, one
        // person has no locality, and one was born 30 days ago. Of the two deaths, the one two
        // months back falls within the last 12 months and the one three years back does not.
        const QList<PersonRecord> persons = {
            person(0, QStringLiteral("POPESCU ION"), QStringLiteral("VALEA"), Sex::Male,
                   QDate(1980, 5, 1)),
            person(1, QStringLiteral("POPA MARIA"), QStringLiteral("ARINI"), Sex::Female,
                   QDate(1990, 2, 10)),
            person(2, QStringLiteral("IONESCU DAN"), QStringLiteral("VALEA"), Sex::Male,
                   QDate(1950, 1, 1), today.addMonths(-2)),
            person(3, QStringLiteral("O'NEILL ANA"), QStringLiteral("ARINI"), Sex::Female,
                   QDate(2000, 3, 3)),
            person(4, QStringLiteral("ŞTEFAN ŞERBAN"), QString(), Sex::Male, QDate(1970, 7, 7)),
            person(5, QStringLiteral("ANTON ELENA"), QStringLiteral("BRAŞOV"), Sex::Female,
                   QDate(1940, 4, 4), today.addYears(-3)),
            person(6, QStringLiteral("POPOVICI RADU"), QStringLiteral("VALEA"), Sex::Male,
                   today.addDays(-30)),
        };
        for (const auto& person : persons)
            fixture->addPerson(person);
    }

    void cleanup() { fixture.reset(); }

    void opensWithEveryoneByName() {
        fixture->withRegisterOpen([] {
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("7"));
            QVERIFY(!fixture->Evidente->Ox->isFiltered());
            QCOMPARE(shownNames(),
                     QStringList({"ANTON ELENA", "IONESCU DAN", "O'NEILL ANA", "POPA MARIA",
                                  "POPESCU ION", "POPOVICI RADU", "ŞTEFAN ŞERBAN"}));
            // The third line of the query text holds the order clause. IDOM comes last to settle
            // equal names.
            QCOMPARE(fixture->Evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY NUMEP, IDOM"));
            // A blank locality is not offered.
            QCOMPARE(comboItems(fixture->Evidente->Localit),
                     QStringList({"* indiferent *", "ARINI", "BRAŞOV", "VALEA"}));
            // Entry 0 stands for no choice of locality, which makes ARINI 1, BRAŞOV 2 and VALEA 3
            // in the tests below.
            QCOMPARE(fixture->Evidente->Localit->currentIndex(), 0);
        });
    }

    // A code or a date that the grid elides cannot be read; the other widths stay as drawn.
    void codesAndDatesAreShownWhole() {
        fixture->withRegisterOpen([] {
            const DataGrid* grid = fixture->Evidente->SMDBGrid3;
            const QAbstractItemModel* model = grid->model();
            // Finds a column by its title, so the test doesn't depend on the column order. It
            // gives -1 when no title matches.
            const auto column = [model](const QString& title) {
                for (int i = 0; i < model->columnCount(); ++i)
                    if (model->headerData(i, Qt::Horizontal).toString() == title)
                        return i;
                return -1;
            };
            // Leaves IONESCU DAN as the one row. He is deceased, so row 0 has both a birth date
            // and a death date to measure.
            fixture->Evidente->Nume->setText(QStringLiteral("IONESCU"));
            const QString died =
                model->index(0, column(QStringLiteral("Data decesului"))).data().toString();
            // An empty text fits any width, so without this check the death date could pass
            // unmeasured.
            QVERIFY(!died.isEmpty());
            const QList<std::pair<QString, QString>> cells = {
                {QStringLiteral("C.N.P."), QStringLiteral("1800501123456")},
                {QStringLiteral("Data nasterii"),
                 model->index(0, column(QStringLiteral("Data nasterii"))).data().toString()},
                {QStringLiteral("Data decesului"), died},
            };
            // The item view's text margin on each side, and the grid line.
            const int margin =
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                1;
            const QFontMetrics metrics(grid->font());
            for (const auto& [title, text] : cells) {
                const int width = grid->columnWidth(column(title)) - margin;
                // elidedText() returns the text unchanged when it fits, so equality means that
                // nothing was cut.
                QCOMPARE(metrics.elidedText(text, Qt::ElideRight, width), text);
            }
            QCOMPARE(grid->columnWidth(column(QStringLiteral("Numele si prenumele"))), 200);
        });
    }

    // Locality, sex and deceased are combo box indexes, with 0 for no restriction. Sex 1 gives 'B'
    // and 2 gives 'F'; deceased 1 gives 'NU' and 2 gives 'DA'. Unlike the output of filterTerms(),
    // the filter text expected here has AND between all terms.
    void selectionFilters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("locality");
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("anyBirthDate");
        QTest::addColumn<int>("deceased");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");

        QTest::newRow("name prefix") << "POP" << 0 << 0 << true << 0 << "(NUMEP='POP*')" << 3;
        // POP matches persons 0, 1 and 6; the sex drops 1, which leaves two.
        QTest::newRow("name and sex and alive")
            << "POP" << 0 << 1 << true << 1 << "(NUMEP='POP*') AND (SEX='B') AND (DECEDAT='NU')"
            << 2;
        QTest::newRow("quote in a name") << "O'N" << 0 << 0 << true << 0 << "(NUMEP='O''N*')" << 1;
        // The typed text contains the same )( that separates two terms, so joining terms with AND
        // must not split inside a quoted value.
        QTest::newRow("brackets typed in a name stay in its term")
            << "O')(" << 0 << 2 << true << 0 << "(NUMEP='O'')(*') AND (SEX='F')" << 0;
        QTest::newRow("blanks only") << "   " << 0 << 0 << true << 0 << "(NUMEP='*')" << 7;
        QTest::newRow("locality") << "" << 3 << 0 << true << 0 << "(LOCALIT='VALEA')" << 3;
        QTest::newRow("female") << "" << 0 << 2 << true << 0 << "(SEX='F')" << 3;
        // No dates are entered, so this row also fixes the interval the window proposes: from 12
        // months ago to today, both included. Just person 6 falls in it.
        QTest::newRow("born in the last 12 months")
            << "" << 0 << 0 << false << 0
            << QStringLiteral("(DATAN>='%1') AND (DATAN<='%2')")
                   .arg(today.addMonths(-12).toString("dd.MM.yyyy"), today.toString("dd.MM.yyyy"))
            << 1;
        // Person 5 is deceased too, but three years ago, so the DATAD bounds leave person 2 alone.
        QTest::newRow("died in the last 12 months")
            << "" << 0 << 0 << true << 2
            << QStringLiteral("(DECEDAT='DA') AND (DATAD>='%1') AND (DATAD<='%2')")
                   .arg(today.addMonths(-12).toString("dd.MM.yyyy"), today.toString("dd.MM.yyyy"))
            << 1;
        QTest::newRow("nothing matches") << "ZZ" << 0 << 0 << true << 0 << "(NUMEP='ZZ*')" << 0;
    }

    void selectionFilters() {
        QFETCH(QString, name);
        QFETCH(int, locality);
        QFETCH(int, sex);
        QFETCH(bool, anyBirthDate);
        QFETCH(int, deceased);
        QFETCH(QString, filter);
        QFETCH(int, count);

        fixture->withRegisterOpen([&] {
            fixture->Evidente->Nume->setText(name);
            fixture->Evidente->Localit->setCurrentIndex(locality);
            fixture->Evidente->Sex->setCurrentIndex(sex);
            // The box is checked while any birth date will do, so one click unchecks it and brings
            // the interval into the filter.
            if (!anyBirthDate)
                QTest::mouseClick(fixture->Evidente->DataNCombo, Qt::LeftButton);
            fixture->Evidente->DecedatC->setCurrentIndex(deceased);
            QCOMPARE(fixture->Evidente->Ox->isFiltered(), !filter.isEmpty());
            QCOMPARE(fixture->Evidente->Ox->filterText(), filter);
            // The label and the grid are checked separately, since either could lag behind the
            // filter.
            QCOMPARE(fixture->Evidente->TotalPers->text(), QString::number(count));
            QCOMPARE(fixture->Evidente->SMDBGrid3->model()->rowCount(), count);
        });
    }

    void namesAreTypedInCapitals() {
        fixture->withRegisterOpen([] {
            // Sends real key presses in small letters, where the other tests set the text
            // directly, so the conversion to capitals is exercised.
            QTest::keyClicks(fixture->Evidente->Nume, QStringLiteral("pop"));
            QCOMPARE(fixture->Evidente->Nume->text(), QStringLiteral("POP"));
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("3"));
        });
    }

    void resetKeepsTheCurrentPerson() {
        fixture->withRegisterOpen([] {
            fixture->Evidente->Nume->setText(QStringLiteral("POP"));
            fixture->Evidente->Sex->setCurrentIndex(1);
            // Persons 0 and 6 pass the filter, so 6 stands in row 1. With all seven listed by name
            // it moves to row 5, and both the query and the grid must follow it there.
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("6")));
            const QDate born0 = fixture->Evidente->DataN0->date();
            QTest::mouseClick(fixture->Evidente->LbSpeedButton5, Qt::LeftButton);
            QCOMPARE(fixture->Evidente->Nume->text(), QString());
            QCOMPARE(fixture->Evidente->Sex->currentIndex(), 0);
            QVERIFY(fixture->Evidente->DataNCombo->isChecked());
            QVERIFY(!fixture->Evidente->Ox->isFiltered());
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("7"));
            QCOMPARE(currentId(), QStringLiteral("6"));
            QCOMPARE(fixture->Evidente->SMDBGrid3->currentIndex().row(),
                     fixture->Evidente->Ox->position());
            // Reset checks the box for any birth date again but leaves the date in the field as it
            // was.
            QCOMPARE(fixture->Evidente->DataN0->date(), born0);
            QCOMPARE(fixture->Evidente->FilterBusy, 0);
        });
    }

    void sortKeepsFilterAndSelectionKeepsSort() {
        fixture->withRegisterOpen([] {
            fixture->Evidente->DecedatC->setCurrentIndex(1); // alive
            QVERIFY(fixture->Evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("1")));
            // Section 7 is the birth date. The click lands five pixels inside the section, and
            // sectionViewportPosition() already allows for horizontal scrolling.
            QTest::mouseClick(
                fixture->Evidente->SMDBGrid3->horizontalHeader()->viewport(), Qt::LeftButton, {},
                QPoint(
                    fixture->Evidente->SMDBGrid3->horizontalHeader()->sectionViewportPosition(7) +
                        5,
                    5));
            QCOMPARE(fixture->Evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY DATAN, NUMEP, IDOM"));
            QCOMPARE(shownNames(), QStringList({"ŞTEFAN ŞERBAN", "POPESCU ION", "POPA MARIA",
                                                "O'NEILL ANA", "POPOVICI RADU"}));
            QCOMPARE(currentId(), QStringLiteral("1"));
            fixture->Evidente->Nume->setText(QStringLiteral("POP"));
            // By name POPA MARIA would come first; POPESCU ION, born in 1980, leads because the
            // birth date order outlives the new filter.
            QCOMPARE(shownNames(), QStringList({"POPESCU ION", "POPA MARIA", "POPOVICI RADU"}));
        });
    }

    // Persons of one locality come by name, and namesakes by identifier, whatever the order
    // in which they were stored.
    void sortByLocalityPutsTiesByName() {
        // Stored as 9 and then 7, so rows merely left in storage order would come out as 2, 9, 7
        // instead of 2, 7, 9.
        fixture->addPerson(person(9, QStringLiteral("IONESCU DAN"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1961, 1, 1)));
        fixture->addPerson(person(7, QStringLiteral("IONESCU DAN"), QStringLiteral("VALEA"),
                                  Sex::Male, QDate(1962, 1, 1)));
        fixture->withRegisterOpen([] {
            TEvidente* evidente = fixture->Evidente.get();
            QVERIFY(evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("3")));
            QHeaderView* header = evidente->SMDBGrid3->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(3) + 5, 5));
            QCOMPARE(evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY LOCALIT, NUMEP, IDOM"));
            // The blank locality sorts first, then ARINI, BRAŞOV and VALEA.
            QCOMPARE(shownNames(), QStringList({"ŞTEFAN ŞERBAN", "O'NEILL ANA", "POPA MARIA",
                                                "ANTON ELENA", "IONESCU DAN", "IONESCU DAN",
                                                "IONESCU DAN", "POPESCU ION", "POPOVICI RADU"}));
            QStringList ids;
            for (evidente->Ox->first(); !evidente->Ox->atEnd(); evidente->Ox->next())
                ids << currentId();
            // Three names come from ARINI and the blank locality and one from BRAŞOV, so the
            // namesakes take places 4 to 6.
            QCOMPARE(ids.mid(4, 3), QStringList({"2", "7", "9"}));
            // The walk above left the query at its end, so it is put back on a person before the
            // selection changes.
            QVERIFY(evidente->Ox->locate(QStringLiteral("IDOM"), QStringLiteral("3")));
            QCOMPARE(evidente->TotalPers->text(), QStringLiteral("9"));

            // Narrowed, the ties keep their order; so does the name's own order.
            evidente->Localit->setCurrentIndex(3); // VALEA
            QCOMPARE(shownNames(), QStringList({"IONESCU DAN", "IONESCU DAN", "IONESCU DAN",
                                                "POPESCU ION", "POPOVICI RADU"}));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, 5));
            // When the name is itself the chosen column it is not repeated as a tie-breaker; IDOM
            // alone follows.
            QCOMPARE(evidente->Ox->lines().value(2), QStringLiteral("ORDER BY NUMEP, IDOM"));
            ids.clear();
            for (evidente->Ox->first(); !evidente->Ox->atEnd(); evidente->Ox->next())
                ids << currentId();
            QCOMPARE(ids, QStringList({"2", "7", "9", "0", "6"}));
        });
    }

    void titleClickOnAnEmptyListChangesNothing() {
        fixture->withRegisterOpen([] {
            fixture->Evidente->Nume->setText(QStringLiteral("ZZ"));
            // Calls the handler directly with the column that gives the DATAN order in the sort
            // test; with no rows the order must stay by name.
            fixture->Evidente->SMDBGrid3TitleClick(7);
            QCOMPARE(fixture->Evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY NUMEP, IDOM"));
        });
    }

    void reopeningKeepsTheSelectionButNotLocalityAndOrder() {
        fixture->withRegisterOpen([] {
            fixture->Evidente->Nume->setText(QStringLiteral("POP"));
            fixture->Evidente->Localit->setCurrentIndex(3);
            fixture->Evidente->SMDBGrid3TitleClick(7);
            // POP gives persons 0, 1 and 6, and VALEA removes 1.
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("2"));
        });
        QVERIFY(!fixture->Evidente->Ox->isOpen());
        fixture->withRegisterOpen([] {
            QCOMPARE(fixture->Evidente->Nume->text(), QStringLiteral("POP"));
            QCOMPARE(fixture->Evidente->Localit->currentIndex(), 0);
            QCOMPARE(fixture->Evidente->Ox->lines().value(2),
                     QStringLiteral("ORDER BY NUMEP, IDOM"));
            // Back to three, because the name still filters but the locality no longer does.
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("3"));
        });
    }

    // FilterBusy counts the running pass and each change that arrives during it. Such changes
    // start no pass of their own; together they cause one more, which reads the fields as they are
    // by then.
    void changesDuringAPassFoldIntoOneMore() {
        fixture->withRegisterOpen([] {
            // Created once the window is open, so passes made while opening are not counted.
            QSignalSpy passes(fixture->Evidente.get(), &TEvidente::filterApplied);
            // Two more changes arrive while the first pass lets messages run.
            QTimer::singleShot(0, fixture->Evidente.get(), [] {
                fixture->Evidente->Nume->setText(QStringLiteral("PO"));
                fixture->Evidente->Nume->setText(QStringLiteral("POP"));
                // One for the pass begun by P, plus one each for PO and POP.
                QCOMPARE(fixture->Evidente->FilterBusy, 3);
            });
            fixture->Evidente->Nume->setText(QStringLiteral("P"));
            // setText() returns after both passes are done, so the results can be compared at
            // once. Three separate passes would give 3 here.
            QCOMPARE(passes.count(), 2);
            QCOMPARE(fixture->Evidente->Ox->filterText(), QStringLiteral("(NUMEP='POP*')"));
            QCOMPARE(fixture->Evidente->TotalPers->text(), QStringLiteral("3"));
            QCOMPARE(fixture->Evidente->FilterBusy, 0);
        });
    }

    void keys() {
        fixture->withRegisterOpen([] {
            fixture->Evidente->activateWindow();
            // focusWidget() gives null while no window of the program is active, so the focus
            // checks must wait for activation.
            QVERIFY(QTest::qWaitForWindowActive(fixture->Evidente.get()));
            fixture->Evidente->Nume->setFocus();
            // Return moves on from the name to the locality and then to the sex; Escape closes the
            // window from whichever field the chain has reached, here the sex.
            QTest::keyClick(fixture->Evidente->Nume, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), fixture->Evidente->Localit);
            QTest::keyClick(fixture->Evidente->Localit, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), fixture->Evidente->Sex);
            QTest::keyClick(fixture->Evidente->Sex, Qt::Key_Escape);
            QVERIFY(!fixture->Evidente->isVisible());
        });
    }
};

// Widgets need a full QApplication, unlike the filter test, which runs without a GUI.
QTEST_MAIN(TestRegister)
#include "tst_registerwindow.moc"
