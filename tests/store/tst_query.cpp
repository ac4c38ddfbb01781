/*
 * Exercises Query from its statement lines to the rows it presents: opening, ordering, filtering,
 * moving, locating, bookmarks, view signals and the reaction to a table that changes underneath.
 * Most tests open a listing over a small table that is rebuilt before each test and data row, then
 * compare the IDOM values in presented order. Three further tables of repeated names are built
 * once and only read. Filter text and its switch are separate states that outlast closing, so the
 * tests set them in varying order around open and close.
 */
#include "QueryFixture.h"

#include "store/Query.h"
#include "store/StoreError.h"

#include "store/DbfFile.h"
#include "store/FieldCodec.h"

#include <QCollator>
#include <QSignalSpy>
#include <QtTest>

using norvix::store::ParameterValue;
using norvix::store::Query;
using norvix::store::StoreError;

namespace {

// Stored in this order; by name (Romanian collation) they list as 100 9 2 10 7 41.
void fill(const PersonTableFixture& table) {
    // The order of these calls fixes the record numbers, counted from 0: IDOM 2 is record 4, which
    // one test rewrites by number. IDs 7 and 41 share name and locality, so they show how ties are
    // ordered, and 2 has no birth date, so it shows how nulls behave.
    table.add(person(7, "POPESCU ION", "ARAD", Sex::Male, QDate(1980, 1, 1)));
    table.add(
        person(10, "POPA MARIA", "BRAŞOV", Sex::Female, QDate(1990, 6, 15), QDate(2020, 3, 10)));
    table.add(person(9, "O'BRIEN ANA", "ŞTEI", Sex::Female, QDate(1975, 12, 31)));
    table.add(
        person(100, "ĂLMAJAN VASILE", "TÂRGU", Sex::Male, QDate(2007, 1, 20), QDate(2021, 1, 20)));
    table.add(person(2, "POP ANDREI", "ĂLMAJ", Sex::Male));
    table.add(person(41, "POPESCU ION", "ARAD", Sex::Male, QDate(1990, 6, 16)));
}

QString ids(Query& q) {
    // No rows give an empty string, which is how the data rows write an empty result.
    return PersonTableFixture::column(q, "IDOM").join(u' ');
}

// Every cell of every presented row, as the grid shows them.
QStringList cells(const Query& q) {
    // The cells are fetched when this is called, so calling it after a change to the table shows
    // what a listing can still read by then.
    QStringList rows;
    for (int p = 0; p < q.count(); ++p) {
        QStringList row;
        for (int f = 0; f < q.fieldNames().size(); ++f)
            row.append(q.displayText(p, f));
        rows.append(row.join(u'|'));
    }
    return rows;
}

// The statement runs through a Query of its own, so an open listing meets the result as a change
// it did not make.
void execute(const QString& statement) {
    Query q;
    q.addLine(statement);
    q.execute();
}

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around every test function and data row.
// Tests may therefore write to table_ freely, but the tables made in initTestCase are shared and
// must stay as they were filled.
class TestQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filterPaths_data();
    void filterPaths();

    void filters_data();
    void filters();
    void unparsableFilterKeepsRowsAndFilter_data();
    void unparsableFilterKeepsRowsAndFilter();
    void filterSurvivesCloseAndReopen();
    void filterSwitch();
    void orders_data();
    void orders();
    void romanianLetters();
    void largeOrders();
    void distinctValues();
    void selectWhere();
    void nullsPaddedWithNuls();
    void numbersPaddedWithNuls();
    void navigation();
    void emptyResult();
    void locate();
    void bookmarks();
    void suspendAndResume();
    void fieldsAndValues();
    void openErrors();
    void listingNoticesChangesAndOpensAgain_data();
    void listingNoticesChangesAndOpensAgain();
    void reopeningAfterAChangeKeepsThePerson();

private:
    std::unique_ptr<PersonTableFixture> table_;

    // Names that share their first eight bytes, many of them repeated.
    std::unique_ptr<PersonTableFixture> names_;
    std::unique_ptr<PersonTableFixture> mostlyUnique_; // the same, and ten names of their own
    // The folder is deleted together with this member, so it has to live as long as the table in
    // it is used.
    QTemporaryDir narrowFolder_;                       // the same in a table too narrow for columns
    QString narrow_;
};

// Puts the same ten names into three tables with the list index as IDOM. Expected rows can thus be
// read off the list: "POPESCU ION" stands at 0, 2, 4, 6 and 9.
void TestQuery::initTestCase() {
    const QStringList names{"POPESCU ION",   "POPESCU IONEL", "POPESCU ION", "POPESCUL MARIA",
                            "POPESCU ION",   "POPESCU",       "POPESCU ION", "POPA ION",
                            "POPESCU IONEL", "POPESCU ION"};
    names_ = std::make_unique<PersonTableFixture>();
    mostlyUnique_ = std::make_unique<PersonTableFixture>();
    narrow_ = narrowFolder_.path() + "/Nume.dbf";
    Query create;
    create.addLine(
        QStringLiteral("CREATE TABLE \"%1\" (IDOM DECIMAL(4,0), NUMEP CHAR(20))").arg(narrow_));
    create.execute();
    for (int i = 0; i < names.size(); ++i) {
        names_->add(person(i, names[i], "ARAD", Sex::Male, QDate(2000, 1, 1)));
        mostlyUnique_->add(person(i, names[i], "ARAD", Sex::Male, QDate(2000, 1, 1)));
        Query insert;
        insert.addLine(
            QStringLiteral("INSERT INTO \"%1\" (IDOM, NUMEP) VALUES (:I, :N)").arg(narrow_));
        insert.bindParameter("I", ParameterValue::fromNumber(i));
        insert.bindParameter("N", ParameterValue::fromText(names[i]));
        insert.execute();
    }
    // Ten more names, ZZ0 to ZZ9 with IDs 100 to 109, bring this table to 15 distinct names in 20
    // rows, against 5 in 10 for names_. None begins with POP, so they pass only the negative
    // filters and the IDOM lower bound.
    for (int i = 0; i < 10; ++i)
        mostlyUnique_->add(person(100 + i, QStringLiteral("ZZ%1").arg(i), "ARAD", Sex::Male));
}

void TestQuery::init() {
    table_ = std::make_unique<PersonTableFixture>();
    fill(*table_);
}

void TestQuery::cleanup() {
    table_.reset();
}

// The filter decides a term on its keys alone or confirms it on the field's bytes, over tables
// of few and of many distinct names and in any order; every way gives the same rows.
void TestQuery::filterPaths_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("fillersPass"); // the ten names of their own pass too

    // Only row 7, POPA ION, fails this prefix.
    QTest::newRow("short prefix") << "(NUMEP='POPESCU*')"
                                  << "0 1 2 3 4 5 6 8 9" << false;
    // The blank is the eighth character and counts: POPESCUL MARIA (3) fails on its L, and plain
    // POPESCU (5) fails too, although a CHAR field pads it with blanks. The padding is not part of
    // the value.
    QTest::newRow("prefix ending in a blank") << "(NUMEP='POPESCU *')"
                                              << "0 1 2 4 6 8 9" << false;
    // Nine characters, while names in this list share the first eight, so the last letter has to
    // be looked up in the field itself.
    QTest::newRow("prefix longer than a key") << "(NUMEP='POPESCU I*')"
                                              << "0 1 2 4 6 8 9" << false;
    QTest::newRow("longer still") << "(NUMEP='POPESCU IONE*')"
                                  << "1 8" << false;
    // POPESCU IONEL (1 and 8) agrees in the first eight bytes and beyond, and must still be
    // refused because it goes on.
    QTest::newRow("exact, long") << "(NUMEP='POPESCU ION')"
                                 << "0 2 4 6 9" << false;
    QTest::newRow("exact, short") << "(NUMEP='POPESCU')"
                                  << "5" << false;
    // The exact complement of the equal case, plus the fillers. A row whose first bytes match may
    // not be dropped before the rest is compared.
    QTest::newRow("unequal") << "(NUMEP<>'POPESCU ION')"
                             << "1 3 5 7 8" << true;
    QTest::newRow("not a long prefix") << "(NUMEP<>'POPESCU I*')"
                                       << "3 5 7" << true;
    // Compared as numbers, the fillers from 100 up pass; compared as text, "100" would come before
    // "8" and they would fail.
    QTest::newRow("number") << "(IDOM>='8')"
                            << "8 9" << true;
    // The prefix leaves 0 1 2 4 6 8 9 and the bound on IDOM cuts that to 0 1 2.
    QTest::newRow("two terms") << "(NUMEP='POPESCU I*') AND (IDOM<'4')"
                               << "0 1 2" << false;
}

void TestQuery::filterPaths() {
    QFETCH(QString, filter);
    QFETCH(QString, rows);
    QFETCH(bool, fillersPass);
    // The leading blank lets this be appended straight to the expected IDs.
    const QString fillers = " 100 101 102 103 104 105 106 107 108 109";
    // One filter is run over four combinations of table and order. Only the mostly unique table
    // holds the fillers, so only its expectation can grow by them.
    const QList<std::tuple<const char*, QString, QString, QString>> ways{
        {"by name", names_->path(), "NUMEP", rows},
        {"by number", names_->path(), "IDOM", rows},
        {"mostly unique", mostlyUnique_->path(), "IDOM", fillersPass ? rows + fillers : rows},
        {"narrow table", narrow_, "IDOM", rows},
    };
    for (const auto& [way, path, order, expected] : ways) {
        Query q;
        q.addLine("SELECT *");
        q.addLine(QStringLiteral("FROM \"%1\"").arg(path));
        q.addLine("ORDER BY " + order);
        q.open();
        q.setFilterText(filter);
        q.setFiltered(true);
        QStringList found = PersonTableFixture::column(q, "IDOM");
        // The listing by name presents the IDs in another order, so they are sorted by value
        // before the comparison. This test is about which rows pass, not where they stand.
        std::sort(found.begin(), found.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QVERIFY2(found.join(u' ') == expected, way);
        // A second keystroke reuses what the first one prepared.
        q.setFilterText(filter + " AND (IDOM>=0)");
        // The added term holds for every row, since no ID is negative, so the count must not move.
        // Counting by split works because each data row expects at least one ID; an empty string
        // would still split into one piece.
        QVERIFY2(q.count() == int(expected.split(u' ').size()), way);
    }
}

// Expected IDs stand in name order, the order of the listing without a filter, so a case also
// fails when the right rows come out in the wrong order.
void TestQuery::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("rows");

    QTest::newRow("none") << ""
                          << "100 9 2 10 7 41";
    QTest::newRow("name prefix") << "(NUMEP='POP*')"
                                 << "2 10 7 41";
    QTest::newRow("name exact") << "(NUMEP='POPESCU ION')"
                                << "7 41";
    // Without an asterisk the whole value must match, and POP ANDREI (2) is longer than POP.
    QTest::newRow("exact is no prefix") << "(NUMEP='POP')"
                                        << "";
    QTest::newRow("blank name prefix") << "(NUMEP='*')"
                                       << "100 9 2 10 7 41";
    // The blank before the asterisk keeps POP ANDREI and shuts out POPA and POPESCU, whose fourth
    // letter is not a blank.
    QTest::newRow("prefix up to a blank") << "(NUMEP='POP *')"
                                          << "2";
    QTest::newRow("case-sensitive") << "(NUMEP='pop*')"
                                    << "";
    QTest::newRow("quote doubled") << "(NUMEP='O''BRIEN*')"
                                   << "9";
    QTest::newRow("Romanian letter") << "(LOCALIT='BRAŞOV')"
                                     << "10";
    // The table was filled with the cedilla letter Ş and the filter uses Ș with a comma below.
    // Both must be taken as the same stored letter, or a name typed on a newer keyboard layout
    // would find nobody.
    QTest::newRow("comma-below letter as its code-page form") << "(LOCALIT='ȘTEI')"
                                                              << "9";
    // Such a text is a valid filter that matches no row; it raises no error.
    QTest::newRow("letter the table cannot hold") << "(LOCALIT='ŁÓDŹ€Ω')"
                                                  << "";
    QTest::newRow("joined terms") << "(SEX='F') AND (NUMEP='POP*')"
                                  << "10";
    QTest::newRow("without parentheses") << "SEX='F' and NUMEP='POP*'"
                                         << "10";
    // The three males whose names begin with POP and who have no death date. DECEDAT is expected
    // to follow the death date given when the person was added.
    QTest::newRow("register's selection") << "(NUMEP='POP*') AND (SEX='B') AND (DECEDAT='NU')"
                                          << "2 7 41";
    // Persons 7 and 10 were born exactly on the two limits, and 41 one day after the upper one, so
    // a strict comparison or a limit off by a day changes the result.
    QTest::newRow("birth dates, both ends included")
        << "(DATAN>='01.01.1980') AND (DATAN<='15.06.1990')"
        << "10 7";
    // The limits are the two death dates themselves, 10.03.2020 for person 10 and 20.01.2021 for
    // person 100.
    QTest::newRow("dead in an interval")
        << "(DECEDAT='DA') AND (DATAD>='10.03.2020') AND (DATAD<='20.01.2021')"
        << "100 10";
    QTest::newRow("null death date satisfies no comparison") << "(DATAD<='31.12.2099')"
                                                             << "100 10";
    // Unequal is not the mere negation of equal here: the four persons without a death date fail
    // both.
    QTest::newRow("null date is not unequal either") << "(DATAD<>'01.01.2000')"
                                                     << "100 10";
    QTest::newRow("not a prefix") << "(NUMEP<>'POP*')"
                                  << "100 9";
    // Less-than does not follow the collation. ĂLMAJ (2) sorts between ARAD and BRAŞOV in a
    // listing, yet it is not below 'B' here, so only the two ARAD rows pass.
    QTest::newRow("text order") << "(LOCALIT<'B')"
                                << "7 41";
    QTest::newRow("number by value") << "(IDOM>=41)"
                                     << "100 41";
    QTest::newRow("number quoted") << "(IDOM='9')"
                                   << "9";
    // As text, 9, 2 and 7 would all come after "10"; quoting the number must not turn this into a
    // text comparison.
    QTest::newRow("number less") << "(IDOM<'10')"
                                 << "9 2 7";
}

void TestQuery::filters() {
    QFETCH(QString, filter);
    QFETCH(QString, rows);
    Query q;
    table_->openListing(q);
    q.setFilterText(filter);
    q.setFiltered(true);
    QCOMPARE(q.filterText(), filter);
    QCOMPARE(ids(q), rows);
    // Splitting an empty string gives one piece, so the empty result needs its own zero.
    QCOMPARE(q.count(), rows.isEmpty() ? 0 : int(rows.split(u' ').size()));
}

// The second column is a piece the error message must contain, so that it points the user at the
// faulty part of what was typed.
void TestQuery::unparsableFilterKeepsRowsAndFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("unclosed quote") << "(NUMEP='POP*)"
                                    << "apostroful de inchidere";
    // The literal ends after O, and B, which nothing allows there, is the eleventh character
    // counted from 1: the parenthesis, five letters, the equals sign, a quote, O and a quote come
    // before it.
    QTest::newRow("single quote typed in a name") << "(NUMEP='O'BRIEN*')"
                                                  << "caracterul 11";
    QTest::newRow("unknown field") << "(NUMX='A')"
                                   << "NUMX";
    QTest::newRow("date that does not exist") << "(DATAN>='31.02.2007')"
                                              << "31.02.2007";
    QTest::newRow("date in another format") << "(DATAN>='2007-01-20')"
                                            << "2007-01-20";
    QTest::newRow("number that is none") << "(IDOM='UNU')"
                                         << "UNU";
    // Number conversion in many libraries accepts "nan", so it is tried separately from ordinary
    // words.
    QTest::newRow("not-a-number text") << "(IDOM='nan')"
                                       << "nan";
    // The first equals sign is character 7 and the second, the unexpected one, is character 8.
    QTest::newRow("doubled operator") << "(NUMEP=='A')"
                                      << "caracterul 8";
    // Only AND joins terms, and the message has to name it.
    QTest::newRow("OR") << "(SEX='F') OR (SEX='B')"
                        << "AND";
    QTest::newRow("unclosed parenthesis") << "(SEX='F'"
                                          << "\")\"";
}

void TestQuery::unparsableFilterKeepsRowsAndFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, fragment);
    Query q;
    table_->openListing(q);
    // A working filter comes first, with persons 9 and 10 presented and the cursor on the second,
    // so that any loss of filter, rows or position by the failing call can be seen.
    q.setFilterText("(SEX='F')");
    q.setFiltered(true);
    q.next();
    // Created after the setup, so it counts only what the refused filter emits.
    QSignalSpy rows(&q, &Query::rowsChanged);
    try {
        q.setFilterText(filter);
        // Reached only when nothing was thrown; QFAIL records the failure and returns from the
        // test.
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
    }
    // The new text must be checked completely before any state is replaced, or the query would
    // report a filter that its rows do not match.
    QCOMPARE(q.filterText(), QStringLiteral("(SEX='F')"));
    QCOMPARE(q.count(), 2);
    QCOMPARE(q.position(), 1);
    QCOMPARE(rows.count(), 0);
    QCOMPARE(ids(q), QStringLiteral("9 10"));
}

void TestQuery::filterSurvivesCloseAndReopen() {
    Query q;
    // Set while closed: checked against the fields when the rows are there.
    q.setFilterText("(NUMEP='POP*')");
    q.setFiltered(true);
    table_->openListing(q);
    QCOMPARE(ids(q), QStringLiteral("2 10 7 41"));

    // The register's sort: close, replace the order line, reopen.
    q.close();
    QVERIFY(!q.isOpen());
    QCOMPARE(q.count(), 0);
    // Lines count from 0, so this replaces the third line, the ORDER BY of the listing.
    q.setLine(2, "ORDER BY DATAN");
    q.open();
    QCOMPARE(q.filterText(), QStringLiteral("(NUMEP='POP*')"));
    QVERIFY(q.isFiltered());
    // Person 2 has no birth date and comes first; 10 and 41 are one day apart.
    QCOMPARE(ids(q), QStringLiteral("2 7 10 41"));

    // A write through a second query shows at the next opening, still filtered.
    table_->add(person(50, "POPOVICI ANA", "ARAD", Sex::Female, QDate(1950, 5, 5)));
    q.close();
    q.open();
    // Person 50, born in 1950, is placed after the null date and before 7, born in 1980.
    QCOMPARE(ids(q), QStringLiteral("2 50 7 10 41"));

    // A filter naming a field the reopened rows lack keeps them closed.
    q.close();
    q.setFilterText("(NUMX='A')");
    // While closed there are no fields to check against, so the unknown name is accepted and kept.
    // The error comes at open, because the switch is still on.
    QCOMPARE(q.filterText(), QStringLiteral("(NUMX='A')"));
    QVERIFY_THROWS_EXCEPTION(StoreError, q.open());
    QVERIFY(!q.isOpen());
    // The bad text is kept but no longer applied, so opening works and shows the six original rows
    // and the added one. Turning the switch on then fails and has to leave it off, with the rows
    // untouched.
    q.setFiltered(false);
    q.open();
    QCOMPARE(q.count(), 7);
    QVERIFY_THROWS_EXCEPTION(StoreError, q.setFiltered(true));
    QVERIFY(!q.isFiltered());
    QCOMPARE(q.count(), 7);
}

void TestQuery::filterSwitch() {
    Query q;
    table_->openListing(q);
    QSignalSpy rows(&q, &Query::rowsChanged);
    q.setFilterText("(SEX='F')");
    QCOMPARE(q.count(), 6); // the text alone filters nothing
    q.setFiltered(true);
    QCOMPARE(q.count(), 2);
    q.setFiltered(false);
    QCOMPARE(q.count(), 6);
    q.setFiltered(true);
    q.setFilterText(QString()); // an empty text with the switch on shows everything
    QCOMPARE(q.count(), 6);
    // The four are on, off, on, and the emptied text. The first setFilterText came while the
    // switch was off, changed no rows and must not signal.
    QCOMPARE(rows.count(), 4);
}

void TestQuery::orders_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("rows");

    // Ă sorts right after A and ahead of O, which puts ĂLMAJAN first, and 7 comes before 41 with
    // the same name because it was stored earlier.
    QTest::newRow("name, Romanian collation, ties in file order") << "NUMEP"
                                                                  << "100 9 2 10 7 41";
    QTest::newRow("number by value") << "IDOM"
                                     << "2 7 9 10 41 100";
    QTest::newRow("locality") << "LOCALIT"
                              << "7 41 2 10 9 100";
    QTest::newRow("birth date, null first") << "DATAN"
                                            << "2 9 7 10 41 100";
    // Persons 7, 9, 2 and 41 have no death date and keep their stored order, followed by 10 (2020)
    // and 100 (2021).
    QTest::newRow("death date, nulls first in file order") << "DATAD"
                                                           << "7 9 2 41 10 100";
    // Column names match in any case. Within B the file order 7 100 2 41 remains, and within F 10
    // stays ahead of 9.
    QTest::newRow("column name in lower case") << "sex"
                                               << "7 100 2 41 10 9";
    QTest::newRow("ties by the next key") << "SEX, IDOM"
                                          << "2 7 41 100 9 10";
    // The second key decides only inside a group: the B rows by name are 100 2 7 41, then the F
    // rows 9 10.
    QTest::newRow("ties by name") << "SEX, NUMEP"
                                  << "100 2 7 41 9 10";
    // Each key breaks the ties of the one before: the four null dates split by SEX into 2 7 41 and
    // 9, and NUMEP orders the first three. The two with dates follow, whatever their other keys.
    QTest::newRow("three keys, the first mostly null") << "DATAD, SEX, NUMEP"
                                                       << "2 7 41 9 10 100";
    // No two IDs are equal, so the name must have no effect at all.
    QTest::newRow("later keys, when nothing is tied") << "IDOM, NUMEP"
                                                      << "2 7 9 10 41 100";
}

void TestQuery::orders() {
    QFETCH(QString, order);
    QFETCH(QString, rows);
    Query q;
    table_->openListing(q, order);
    QCOMPARE(ids(q), rows);
}

// Covers places where comparing character codes goes wrong: ĂLMAJ belongs after ARAD because Ă is
// a letter of its own, ÎNSURĂŢEI after INEU, ŞTEI after SIBIU, and ŢICLENI after the other T
// names.
void TestQuery::romanianLetters() {
    PersonTableFixture table;
    const QStringList stored{"TÂRGU",     "ŞTEI",  "ARAD", "BRAŞOV", "ĂLMAJ",   "INEU",
                             "ÎNSURĂŢEI", "TURDA", "IAŞI", "SIBIU",  "ŢICLENI", "AIUD"};
    int id = 0;
    for (const QString& locality : stored)
        table.add(person(id++, "X", locality, Sex::Male, QDate(2000, 1, 1)));
    Query q;
    table.openListing(q, "LOCALIT");
    QCOMPARE(PersonTableFixture::column(q, "LOCALIT"),
             QStringList({"AIUD", "ARAD", "ĂLMAJ", "BRAŞOV", "IAŞI", "INEU", "ÎNSURĂŢEI", "SIBIU",
                          "ŞTEI", "TÂRGU", "TURDA", "ŢICLENI"}));
}

// Enough distinct values that the collation keys and the sort are shared among threads.
void TestQuery::largeOrders() {
    using namespace norvix::store;
    PersonTableFixture table;
    const QStringList parts{"POP", "ĂLMA", "BRAŞ", "ŞTE", "ŢIC", "ÎNS", "ARA", "TÂR", "A", "Z"};
    const int count = 60000;
    {
        QList<norvix::testing::RawPerson> records;
        // A fixed seed makes the same table in each run, so a failure can be repeated.
        quint32 seed = 12345;
        auto random = [&seed] {
            // The unsigned arithmetic wraps by design, and the lowest eight bits are dropped
            // because in a generator of this kind they repeat after very short cycles.
            return (seed = seed * 1103515245u + 12345u) >> 8;
        };
        for (int i = 0; i < count; ++i) {
            norvix::testing::RawPerson& person = records.emplace_back();
            person.name = parts[random() % parts.size()] + parts[random() % parts.size()] +
                          QString::number(random() % 40000);
            person.id = random() % 100000;
            // Roughly one person in ten gets no birth date, so that sorting by DATAN also has to
            // place thousands of nulls.
            if (random() % 10)
                person.born = QDate(1900, 1, 1).addDays(random() % 40000);
            // The remark is the record's place in the file. It is what later shows whether tied
            // rows kept their stored order.
            person.remarks = QString::number(i);
        }
        table.addRaw(records);
    }
    // The expected order comes from Qt's own collator, applied to the values shown, and not from
    // the sort under test.
    QCollator collator(QLocale(QLocale::Romanian, QLocale::Romania));
    // Single keys, and keys after the first that decide among many ties (every SEX is blank)
    // or among few.
    for (const char* order : {"NUMEP", "DATAN", "IDOM", "SEX, DATAN, IDOM", "DATAN, NUMEP, IDOM"}) {
        Query q;
        table.openListing(q, QLatin1String(order));
        QCOMPARE(q.count(), count);
        QList<int> keys;
        for (const QString& key : QString::fromLatin1(order).split(QStringLiteral(", ")))
            keys << q.fieldIndex(key);
        const int fileOrder = q.fieldIndex("OBS");
        // Compares the row at p with the one before it on one field and returns a negative number,
        // zero or a positive number. p must be at least 1.
        const auto compareField = [&](int field, int p) {
            const QVariant a = q.value(p - 1, field), b = q.value(p, field);
            if (field == q.fieldIndex("NUMEP") || field == q.fieldIndex("SEX"))
                return collator.compare(a.toString(), b.toString());
            // An invalid value is a missing date and counts as lower than any date; two missing
            // dates are equal, which leaves the decision to the next key.
            if (field == q.fieldIndex("DATAN"))
                return !a.isValid() ? (b.isValid() ? -1 : 0)
                       : !b.isValid()
                           ? 1
                           : (a.toDate() < b.toDate() ? -1 : int(a.toDate() > b.toDate()));
            return a.toDouble() < b.toDouble() ? -1 : int(a.toDouble() > b.toDouble());
        };
        // Comparing neighbours is enough: if no row is greater than its successor, the whole
        // listing is in order.
        for (int p = 1; p < count; ++p) {
            int c = 0;
            // Stops at the first key that differs, so later keys count only among ties.
            for (int k = 0; k < keys.size() && c == 0; ++k)
                c = compareField(keys[k], p);
            QVERIFY2(c <= 0, qPrintable(QStringLiteral("%1 at %2").arg(order).arg(p)));
            // A full tie has to stay in file order, so the remark number must rise from row to
            // row.
            if (c == 0)
                QVERIFY2(q.displayText(p - 1, fileOrder).toInt() <
                             q.displayText(p, fileOrder).toInt(),
                         qPrintable(QStringLiteral("%1 tie at %2").arg(order).arg(p)));
        }

        // Filtered, the rows that pass keep their places in the order, over many thousands.
        const QStringList all = PersonTableFixture::column(q, "OBS");
        // Both columns are read before any filter is set, so they describe the full listing in its
        // order and serve all the prefixes below.
        const QStringList names = PersonTableFixture::column(q, "NUMEP");
        // Short prefixes the keys decide, and one longer than a key, which the names' bytes
        // confirm, taken and refused.
        const QList<std::pair<const char*, bool>> prefixes{
            {"POP", true}, {"ŞTEA", true}, {"Z", true}, {"POPĂLMA12", true}, {"POPĂLMA12", false}};
        for (const auto& [prefix, taken] : prefixes) {
            const QString text = QString::fromUtf8(prefix);
            QStringList expected;
            // Walking the unfiltered rows from the top makes the expected list keep their relative
            // order, so a filter that returned the right rows rearranged would fail.
            for (qsizetype row = 0; row < all.size(); ++row)
                if (names[row].startsWith(text) == taken)
                    expected << all[row];
            // From the second prefix on the switch is already on, so this call alone filters anew,
            // replacing the previous prefix instead of narrowing its rows.
            q.setFilterText(QStringLiteral("(NUMEP%1'%2*')").arg(taken ? "=" : "<>", text));
            q.setFiltered(true);
            // Without this, a prefix that matched nobody would let a filter that finds nothing
            // pass unnoticed.
            QVERIFY(!expected.isEmpty());
            QVERIFY2(PersonTableFixture::column(q, "OBS") == expected,
                     qPrintable(QStringLiteral("%1, %2 %3").arg(order, text).arg(taken)));
        }
    }
}

void TestQuery::distinctValues() {
    // Adds a blank locality and a third ARAD, so that the distinct list must show the blank as a
    // value, placed first, and ARAD once.
    table_->add(person(60, "NOUA", "", Sex::Female, QDate(2000, 1, 1)));
    table_->add(person(61, "NOUA", "ARAD", Sex::Female, QDate(2000, 1, 1)));
    Query q;
    q.addLine("SELECT DISTINCT LOCALIT");
    q.addLine(QStringLiteral("FROM \"%1\"").arg(table_->path()));
    q.addLine("ORDER BY LOCALIT");
    q.open();
    QCOMPARE(q.fieldNames(), QStringList{"LOCALIT"});
    QCOMPARE(PersonTableFixture::column(q, "LOCALIT"),
             QStringList({"", "ARAD", "ĂLMAJ", "BRAŞOV", "ŞTEI", "TÂRGU"}));
    // Filtered, each value still shows once, however many rows hold it.
    table_->add(person(62, "ALTA", "ARAD", Sex::Male, QDate(2001, 1, 1)));
    // The new person shows only after reopening. ARAD is then held by four rows: 7, 41, 61 and 62.
    q.close();
    q.open();
    q.setFilterText("(LOCALIT='A*')");
    q.setFiltered(true);
    // ĂLMAJ does not begin with A for a filter, though it sorts next to the A names.
    QCOMPARE(PersonTableFixture::column(q, "LOCALIT"), QStringList{"ARAD"});
    // The filter names LOCALIT, which the next statement does not select, and opening with it
    // switched on would fail.
    q.setFiltered(false);

    // With a condition, and over dates.
    q.close();
    q.setLine(0, "SELECT DISTINCT DATAN");
    q.setLine(2, "WHERE SEX='F'");
    q.addLine("ORDER BY DATAN");
    q.open();
    // Persons 60 and 61 share 01.01.2000, so four women give three dates. They are in order of
    // time, which as text would begin with 01.01.2000.
    QCOMPARE(PersonTableFixture::column(q, "DATAN"),
             QStringList({"31.12.1975", "15.06.1990", "01.01.2000"}));

    // A distinct row stands for many records, so a column that is not selected has no single value
    // to sort by. It is refused as a later key as well as alone.
    for (const char* order : {"ORDER BY NUMEP", "ORDER BY DATAN, NUMEP"}) {
        q.close();
        q.setLine(3, QLatin1String(order));
        QVERIFY_THROWS_EXCEPTION(StoreError, q.open());
    }
}

void TestQuery::selectWhere() {
    Query q;
    q.addLine("SELECT *");
    q.addLine(QStringLiteral("FROM \"%1\"").arg(table_->path()));
    q.addLine("WHERE (SEX='B') AND DATAN>=:D AND NUMEP<>'POPESCU ION'");
    q.addLine("ORDER BY IDOM");
    q.bindParameter("D", ParameterValue::fromDate(QDate(1980, 1, 1)));
    q.open();
    // Persons 7 and 41 fall out by name, and 2 by its missing birth date, which no comparison
    // accepts; 100 is the only male left.
    QCOMPARE(ids(q), QStringLiteral("100"));
}

// Other programs pad an empty field with NULs: it is as null to a WHERE as it is to the grid.
void TestQuery::nullsPaddedWithNuls() {
    {
        // The exclusive access is confined to this block, so the file object is gone before the
        // queries below open the same table.
        norvix::store::DbfFile file =
            norvix::store::DbfFile::open(table_->path(), norvix::store::DbfFile::Access::Exclusive);
        QByteArray record = file.readRecord(4); // IDOM 2: no birth date, no death date
        for (const char* name : {"CNP", "DATAN", "DATAD"}) {
            const auto& field = file.fields()[file.fieldIndex(QString::fromLatin1(name))];
            // The replacement has the field's own length, which keeps the fields after it at their
            // offsets.
            record.replace(field.offset, field.length, QByteArray(field.length, '\0'));
        }
        file.rewriteRecord(4, record);
    }
    // Both ways of being empty must count alike. DATAD=NULL has to find 2, padded with NULs here,
    // together with 7, 9 and 41, left as the table wrote them; CNP is empty in all six.
    const QList<std::pair<QString, QString>> cases{
        {"DATAN=NULL", "2"},        {"DATAN<>NULL", "7 9 10 41 100"},
        {"DATAD=NULL", "2 7 9 41"}, {"CNP=NULL", "2 7 9 10 41 100"},
        {"CNP<>NULL", ""},
    };
    for (const auto& [where, expected] : cases) {
        Query q;
        q.addLine("SELECT *");
        q.addLine(QStringLiteral("FROM \"%1\"").arg(table_->path()));
        q.addLine("WHERE " + where);
        q.addLine("ORDER BY IDOM");
        q.open();
        QVERIFY2(ids(q) == expected, qPrintable(where + ": " + ids(q)));
    }
}

// A number that another program padded with NULs shows in the grid, and so it is found by the
// filter, a WHERE, locate and the sort, and a DELETE reaches it.
void TestQuery::numbersPaddedWithNuls() {
    {
        norvix::store::DbfFile file =
            norvix::store::DbfFile::open(table_->path(), norvix::store::DbfFile::Access::Exclusive);
        const auto& idom = file.fields()[0];
        // The two records are found by the ID they display, not by record number.
        for (std::uint32_t n = 0; n < file.recordCount(); ++n) {
            QByteArray record = file.readRecord(n);
            const QString id = norvix::store::fieldcodec::displayText(idom, record.constData());
            if (id != u"2" && id != u"41")
                continue;
            const QByteArray digits = id.toLatin1();
            const QByteArray nuls(idom.length - digits.size(), '\0');
            // One is padded behind the digits and the other in front: with a width of 10, "2" is
            // followed by nine NULs and "41" preceded by eight. Reading has to cope with both.
            record.replace(idom.offset, idom.length, id == u"2" ? digits + nuls : nuls + digits);
            file.rewriteRecord(n, record);
        }
    }
    // An empty condition leaves the WHERE line out. A new Query per call makes each result reflect
    // the table at that moment, also after the delete.
    const auto select = [&](const QString& where) {
        Query q;
        q.addLine(QStringLiteral("SELECT * FROM \"%1\"").arg(table_->path()));
        if (!where.isEmpty())
            q.addLine("WHERE " + where);
        q.addLine("ORDER BY IDOM");
        q.open();
        return ids(q);
    };
    // The padded numbers must sort by value in their usual places, not gather at one end as nulls
    // would.
    QCOMPARE(select({}), QStringLiteral("2 7 9 10 41 100"));
    QCOMPARE(select("IDOM=2"), QStringLiteral("2"));
    QCOMPARE(select("IDOM>=41"), QStringLiteral("41 100"));

    Query listing;
    table_->openListing(listing);
    listing.setFilterText("(IDOM='41')");
    listing.setFiltered(true);
    QCOMPARE(ids(listing), QStringLiteral("41"));
    listing.setFiltered(false);
    QVERIFY(listing.locate("IDOM", "2"));
    QCOMPARE(listing.text("IDOM"), QStringLiteral("2"));

    Query remove;
    remove.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=2").arg(table_->path()));
    remove.execute();
    // The one padded record is gone and the other five remain, so the delete matched by value too.
    QCOMPARE(select({}), QStringLiteral("7 9 10 41 100"));
}

void TestQuery::navigation() {
    Query q;
    table_->openListing(q);
    QSignalSpy current(&q, &Query::currentChanged);
    QCOMPARE(q.position(), 0);
    // Opening places the cursor on the first row and counts as being at the start, without a call
    // to first().
    QVERIFY(q.atStart());
    QVERIFY(!q.atEnd());
    QVERIFY(!q.isEmpty());

    q.next();
    QCOMPARE(q.position(), 1);
    QVERIFY(!q.atStart());
    QCOMPARE(current.count(), 1);
    // The signal carries the new position as its argument.
    QCOMPARE(current.last().first().toInt(), 1);

    q.prior();
    QCOMPARE(q.position(), 0);
    // atStart and atEnd tell that a move tried to pass the edge, not that the cursor is on the
    // edge row. A loop that runs until atEnd therefore still handles the last row.
    QVERIFY(!q.atStart()); // moved onto the first row, not yet before it
    q.prior();
    QCOMPARE(q.position(), 0);
    QVERIFY(q.atStart());

    q.last();
    QCOMPARE(q.text("IDOM"), QStringLiteral("41"));
    // last() sets the end mark at once, unlike stepping there with next(), which needs one step
    // more.
    QVERIFY(q.atEnd());
    q.prior();
    QVERIFY(!q.atEnd());
    q.next();
    QVERIFY(!q.atEnd()); // on the last row
    q.next();
    QVERIFY(q.atEnd());
    QCOMPARE(q.position(), 5); // EOF stays on the last row
    QCOMPARE(q.text("IDOM"), QStringLiteral("41"));

    q.first();
    QVERIFY(q.atStart());
    QCOMPARE(q.text("IDOM"), QStringLiteral("100"));
    // Positions count from 0 in the order 100 9 2 10 7 41, so 3 is person 10. A position past the
    // end, as 99 below, is brought back to the last row, 5.
    q.moveTo(3);
    QCOMPARE(q.text("IDOM"), QStringLiteral("10"));
    QVERIFY(!q.atStart() && !q.atEnd());
    q.moveTo(99);
    QCOMPARE(q.position(), 5);

    // A filter change puts the cursor on the first row it presents.
    q.setFilterText("(NUMEP='POP*')");
    q.setFiltered(true);
    QCOMPARE(q.position(), 0);
    QVERIFY(q.atStart());
    QCOMPARE(q.text("IDOM"), QStringLiteral("2"));
}

void TestQuery::emptyResult() {
    Query q;
    table_->openListing(q);
    q.setFilterText("(NUMEP='Z*')");
    q.setFiltered(true);
    QVERIFY(q.isEmpty());
    QVERIFY(q.atStart());
    QVERIFY(q.atEnd());
    QCOMPARE(q.count(), 0);
    QCOMPARE(q.position(), -1);
    // With no row to stand on, none of the moves may fail or clear the two edge marks.
    q.first();
    q.next();
    q.prior();
    q.last();
    QVERIFY(q.atStart() && q.atEnd());
    // Reading from an empty result gives an empty text and a null instead of an error, so callers
    // need not check for rows first.
    QCOMPARE(q.text("NUMEP"), QString());
    QVERIFY(q.isNull("DATAN"));
    // -1 is the bookmark of no row.
    QCOMPARE(q.bookmark(), Query::Bookmark(-1));
    QVERIFY(!q.locate("IDOM", "7"));

    // A closed query is empty too.
    Query closed;
    QVERIFY(closed.isEmpty() && closed.atStart() && closed.atEnd());
    QCOMPARE(closed.count(), 0);
}

void TestQuery::locate() {
    Query q;
    table_->openListing(q);
    QVERIFY(q.locate("IDOM", "41"));
    QCOMPARE(q.position(), 5);
    QVERIFY(!q.atStart() && !q.atEnd());
    // Persons 7 and 41 both match, at positions 4 and 5. The search begins at the top and not at
    // the cursor, which stands on 41.
    QVERIFY(q.locate("NUMEP", "POPESCU ION")); // the first presented of the two
    QCOMPARE(q.text("IDOM"), QStringLiteral("7"));
    QVERIFY(q.locate("DATAN", "20.01.2007"));
    QCOMPARE(q.text("IDOM"), QStringLiteral("100"));

    // Not found, hidden by the filter, or no value of the field: the cursor stays.
    q.moveTo(2);
    QVERIFY(!q.locate("IDOM", "4"));
    // Whole values are compared, so the beginning of a name finds nothing.
    QVERIFY(!q.locate("NUMEP", "POPESCU"));
    // A text that cannot be a number or date of the field is simply not found, whereas a field
    // that does not exist, at the end of this test, is an error.
    QVERIFY(!q.locate("IDOM", "UNU"));
    QVERIFY(!q.locate("DATAN", "31.02.2007"));
    QCOMPARE(q.position(), 2);
    q.setFilterText("(SEX='F')");
    q.setFiltered(true);
    QVERIFY(!q.locate("IDOM", "7"));
    QVERIFY_THROWS_EXCEPTION(StoreError, q.locate("NUMX", "1"));
}

void TestQuery::bookmarks() {
    Query q;
    table_->openListing(q);
    // Position 4 is person 7 in the unfiltered order.
    q.moveTo(4);
    const Query::Bookmark mark = q.bookmark();
    QCOMPARE(q.text("IDOM"), QStringLiteral("7"));
    q.first();
    q.gotoBookmark(mark);
    QCOMPARE(q.text("IDOM"), QStringLiteral("7"));

    // Under a filter the same row has another position, and the bookmark still finds it.
    q.setFilterText("(NUMEP='POP*')");
    q.setFiltered(true);
    q.gotoBookmark(mark);
    // The filter leaves 2 10 7 41, so the same person is now at position 2.
    QCOMPARE(q.position(), 2);
    QCOMPARE(q.text("IDOM"), QStringLiteral("7"));

    // A row the filter hides goes to the first row.
    q.setFilterText("(SEX='F')");
    // Moves off the first row, to position 1 of the two, so that arriving at 0 is the work of
    // gotoBookmark.
    q.last();
    q.gotoBookmark(mark);
    QCOMPARE(q.position(), 0);
    // A bookmark that belongs to no row is treated like a hidden one.
    q.gotoBookmark(-5);
    QCOMPARE(q.position(), 0);
}

void TestQuery::suspendAndResume() {
    Query q;
    QSignalSpy rows(&q, &Query::rowsChanged);
    QSignalSpy current(&q, &Query::currentChanged);
    table_->openListing(q);
    // Opening announces its rows once, which is cleared below so as not to be counted with the
    // suspended changes.
    QCOMPARE(rows.count(), 1);

    // The register's reopening: suspended from before closing until after locating.
    rows.clear();
    current.clear();
    q.suspendViews();
    // Suspensions nest, so two calls need two resumes. Code that suspends can call other code that
    // does the same without the views waking up in between.
    q.suspendViews();
    QVERIFY(q.viewsSuspended());
    q.close();
    q.open();
    q.locate("IDOM", "7");
    q.setFilterText("(SEX='B')");
    q.setFiltered(true);
    q.resumeViews();
    // After the first resume one suspension is still in force, so nothing may be announced yet.
    QCOMPARE(rows.count(), 0);
    QCOMPARE(current.count(), 0);
    q.resumeViews();
    QVERIFY(!q.viewsSuspended());
    // Closing, opening, locating and filtering come out as one signal of each kind, so the views
    // refresh once, with the final state.
    QCOMPARE(rows.count(), 1);
    QCOMPARE(current.count(), 1);
    q.resumeViews(); // one too many does nothing
    QCOMPARE(rows.count(), 1);
}

void TestQuery::fieldsAndValues() {
    Query q;
    table_->openListing(q);
    QCOMPARE(q.fieldNames(), QStringList({"IDOM", "NUMEP", "TATA", "MAMA", "ADRESA", "LOCALIT",
                                          "CNP", "SEX", "DATAN", "DECEDAT", "DATAD", "OBS"}));
    // Found in any letter case, and counted from 0.
    QCOMPARE(q.fieldIndex("datan"), 8);
    QVERIFY_THROWS_EXCEPTION(StoreError, q.fieldIndex("NUMX"));
    QVERIFY_THROWS_EXCEPTION(StoreError, q.text("NUMX"));

    // The grid's access: any presented row by position.
    QCOMPARE(q.displayText(0, q.fieldIndex("NUMEP")), QStringLiteral("ĂLMAJAN VASILE"));
    // Position 2 in name order is person 2, who has no birth date: the text is empty and the value
    // is null.
    QCOMPARE(q.displayText(2, q.fieldIndex("DATAN")), QString());
    // Numbers arrive as double even when the column has no decimals, and dates as QDate.
    QCOMPARE(q.value(0, q.fieldIndex("IDOM")), QVariant(100.0));
    QCOMPARE(q.value(0, q.fieldIndex("DATAN")), QVariant(QDate(2007, 1, 20)));
    QVERIFY(q.value(2, q.fieldIndex("DATAN")).isNull());
    QCOMPARE(q.value(0, q.fieldIndex("LOCALIT")), QVariant(QStringLiteral("TÂRGU")));
    // Six rows end at position 5 and twelve fields at index 11. Going past either, or below 0,
    // gives an empty answer instead of an error, unlike an unknown field name.
    QVERIFY(!q.value(6, 0).isValid());
    QCOMPARE(q.displayText(-1, 0), QString());
    QCOMPARE(q.displayText(0, 12), QString());
}

void TestQuery::openErrors() {
    Query q;
    q.addLine("SELECT *");
    q.addLine(QStringLiteral("FROM \"%1/Alt.dbf\"").arg(table_->folder()));
    try {
        q.open();
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(e.message().contains("Alt.dbf"), qPrintable(e.message()));
    }
    QVERIFY(!q.isOpen());

    // The same query is mended line by line and used again, so a failed open must leave it closed
    // but still usable.
    q.setLine(1, QStringLiteral("FROM \"%1\"").arg(table_->path()));
    q.addLine("ORDER BY NUMX");
    try {
        q.open();
        QFAIL("no error");
    } catch (const StoreError& e) {
        // Line and column count from 1: NUMX starts after the nine characters of "ORDER BY " on
        // the third line.
        QVERIFY2(e.message().contains("NUMX") && e.message().contains("linia 3, coloana 10"),
                 qPrintable(e.message()));
    }
    QVERIFY(!q.isOpen());

    q.clearLines();
    q.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=1").arg(table_->path()));
    // A statement that presents no rows cannot be opened, only executed.
    QVERIFY_THROWS_EXCEPTION(StoreError, q.open());
}

// An open listing holds no lock: writes and packs go through while it is open. What it shows
// stays the table as it was opened: a field read later from a table that changed meanwhile
// reads blank, the listing says it changed, and opening it again (by the owner, or by a filter
// that needs a field the listing never read) shows the new state with the filter, the order
// and the current person kept.
enum class Change { WriteHere, PackHere, ShortenedElsewhere };

void TestQuery::listingNoticesChangesAndOpensAgain_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("aradAfter"); // the ARAD rows once the listing shows the change
    QTest::addColumn<bool>("everyField");   // held in memory, as for a caller that prints them all
    // Each change is tried twice, since a listing that holds its fields in memory can go on
    // showing them, while one that reads them on demand can only show blanks.
    for (const bool everyField : {false, true}) {
        const char* held = everyField ? ", every field held" : "";
        // The update moves 7 and 41 from ARAD to ARINI, which leaves the newly inserted 50 as the
        // only ARAD row.
        QTest::addRow("update, delete and insert here%s", held)
            << Change::WriteHere << "50" << everyField;
        // Persons 9 and 100 are deleted and packed away, and both ARAD rows survive with new
        // record numbers.
        QTest::addRow("pack here after deletes%s", held)
            << Change::PackHere << "7 41" << everyField;
        // No expected rows are given, because the test returns before it would use them.
        QTest::addRow("file shortened by a program that ignores the locks%s", held)
            << Change::ShortenedElsewhere << QString() << everyField;
    }
}

void TestQuery::listingNoticesChangesAndOpensAgain() {
    QFETCH(Change, change);
    QFETCH(QString, aradAfter);
    QFETCH(bool, everyField);
    using norvix::store::DbfFile;
    const QString table = QStringLiteral("\"%1\"").arg(table_->path());
    Query listing;
    // Set before opening, so that the fields are already in memory when the table changes.
    listing.setHoldEveryField(everyField);
    listing.setKeyField("IDOM");
    table_->openListing(listing, "IDOM");
    QVERIFY(listing.locate("IDOM", "41"));
    // The opening's rows, from a listing of the same moment: the listing itself reads none of
    // its records before the change.
    QStringList before;
    {
        Query same;
        table_->openListing(same, "IDOM");
        before = cells(same);
    }
    int changedSignals = 0;
    // Passing this as context lets Qt drop the connection with the test object; the listing itself
    // ends with this function.
    connect(&listing, &Query::changedElsewhere, this, [&] { ++changedSignals; });

    switch (change) {
    case Change::WriteHere:
        execute("UPDATE " + table + " SET LOCALIT='ARINI', OBS='SCHIMBAT' WHERE LOCALIT='ARAD'");
        execute("DELETE FROM " + table + " WHERE IDOM=9");
        // The insert comes after the update, otherwise person 50 would become ARINI too.
        table_->add(person(50, "ZAHARIA ION", "ARAD", Sex::Male, QDate(1970, 1, 1)));
        break;
    case Change::PackHere: {
        execute("DELETE FROM " + table + " WHERE IDOM=9");
        execute("DELETE FROM " + table + " WHERE IDOM=100");
        // Packing rewrites the table, hence the exclusive access. That it is granted shows the
        // open listing keeps no lock.
        DbfFile file = DbfFile::open(table_->path(), DbfFile::Access::Exclusive);
        file.pack();
        QCOMPARE(file.recordCount(), 4u);
        break;
    }
    case Change::ShortenedElsewhere: {
        // Opened only to learn the two lengths. The file is then cut through a plain QFile, which
        // knows nothing of the table's locks.
        const DbfFile file = DbfFile::open(table_->path(), DbfFile::Access::Shared);
        QFile raw(table_->path());
        QVERIFY(raw.open(QIODevice::ReadWrite));
        // Keeps two whole records and 100 bytes more, while the listing still counts six.
        QVERIFY(raw.resize(file.headerLength() + 2 * file.recordLength() + 100));
        break;
    }
    }

    // Count and order belong to the moment of opening: deleted persons are still listed and the
    // new one is not.
    QCOMPARE(listing.count(), before.size());
    QCOMPARE(ids(listing), QStringLiteral("2 7 9 10 41 100"));
    // For a listing that does not hold every field, this is where the late reads happen and the
    // change is met.
    const QStringList after = cells(listing);
    if (change == Change::ShortenedElsewhere) {
        // Nothing that the header or the name tell changed; the records that are gone read as
        // blanks, nothing else can be shown for them.
        QVERIFY(!listing.changedSinceOpened());
        QCOMPARE(after.size(), before.size());
        // Only a listing with everything in memory can promise the old cells here; for the other,
        // the row count is as much as can be expected.
        if (everyField)
            QCOMPARE(after, before);
        // What follows relies on the change being noticed, which does not happen in this case.
        return;
    }
    // Every cell is one of the opening's or blank: none of the changed table.
    for (int row = 0; row < before.size(); ++row) {
        const QStringList was = before[row].split(u'|');
        const QStringList now = after[row].split(u'|');
        // Showing a new value, such as ARINI in a row placed by the old state, would mix two
        // states of the table in one row. A blank is the only deviation accepted.
        for (int field = 0; field < was.size(); ++field)
            QVERIFY2(now[field] == was[field] || now[field].isEmpty(),
                     qPrintable(after[row] + " / " + before[row]));
    }
    // Guards both ways: held fields must be complete, and without them at least one cell must have
    // gone blank, or the case would not have tested a late read.
    QCOMPARE(after == before, everyField);
    QVERIFY(listing.changedSinceOpened());
    QCOMPARE(listing.noticedChange(), true);
    if (!everyField) {
        // Waits in the event loop, as the signal need not come during the read that noticed the
        // change.
        QTRY_COMPARE(changedSignals, 1); // told once, however many cells read blank
    }

    // A filter on a field that the listing holds no column of opens it again first.
    listing.setFilterText("(LOCALIT='ARAD')");
    // When fields are read on demand, LOCALIT must be fetched from the changed table, so turning
    // the filter on opens the listing again. With every field held the filter works on the old
    // rows, and the listing is refreshed by hand below.
    listing.setFiltered(true);
    if (everyField)
        QVERIFY(listing.refreshIfChanged()); // everything was in memory: nothing read blank
    QCOMPARE(ids(listing), aradAfter);
    QVERIFY(!listing.changedSinceOpened());
    // Returns whether it opened again, so right after a refresh it must say no.
    QVERIFY(!listing.refreshIfChanged());
    // Opened now with the same filter and order, this is the reference for the refreshed listing,
    // cell by cell.
    Query fresh;
    fresh.setFilterText("(LOCALIT='ARAD')");
    fresh.setFiltered(true);
    table_->openListing(fresh, "IDOM");
    QCOMPARE(cells(listing), cells(fresh));
}

// Opened again after a change, the listing stands on the person it stood on, wherever the
// order now puts that person, and on the same place when that person is gone.
void TestQuery::reopeningAfterAChangeKeepsThePerson() {
    const QString table = QStringLiteral("\"%1\"").arg(table_->path());
    Query listing;
    // The key field is what identifies the person across the reopening, as record numbers and
    // positions may both shift.
    listing.setKeyField("IDOM");
    table_->openListing(listing);
    QVERIFY(listing.locate("IDOM", "9"));
    // The new name sorts behind every POPESCU, so person 9 moves from position 1 to the last one.
    // Keeping the old position would land on somebody else.
    execute("UPDATE " + table + " SET NUMEP='ZAMFIR ANA' WHERE IDOM=9");
    QVERIFY(listing.refreshIfChanged());
    QCOMPARE(listing.text("IDOM"), QStringLiteral("9"));
    QCOMPARE(listing.position(), listing.count() - 1);
    QCOMPARE(listing.text("NUMEP"), QStringLiteral("ZAMFIR ANA"));

    QVERIFY(listing.locate("IDOM", "10"));
    // The order is now 100 2 10 7 41 9, so this is 2, and ending on position 0 after the delete is
    // a real move.
    const int place = listing.position();
    execute("DELETE FROM " + table + " WHERE IDOM=10");
    QVERIFY(listing.refreshIfChanged());
    QCOMPARE(listing.position(), 0); // the person is gone: the first row, as after a delete
    QVERIFY(place > 0);
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
