/*
 * Runs the statements that Query understands against real table files and compares what ends up in
 * them. For the data-driven tests, one helper splits a statement into the lines of a fresh query
 * and executes it, and another reads the whole table back as one string. Failing statements are
 * judged by the text of their StoreError and by the file's bytes, which must stay as they were.
 * The other tests cover table creation, parameters, line editing, path spelling and a listing that
 * stays open while the table changes.
 */
#include "QueryFixture.h"

#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/StoreError.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using norvix::store::DbfFile;
using norvix::store::FieldType;
using norvix::store::ParameterValue;
using norvix::store::Query;
using norvix::store::StoreError;

namespace {

// Every row ordered by IDOM, as "IDOM NUMEP LOCALIT DATAN DATAD", rows joined by ';'.
QString render(const PersonTableFixture& table) {
    Query q;
    table.openListing(q, QStringLiteral("IDOM"));
    QStringList rows;
    // A null date gives an empty text but keeps its separator, so a row without DATAD ends in a
    // blank: "7 POPESCU ION ARAD 01.01.1980 ". The expected strings depend on these blanks.
    for (q.first(); !q.atEnd(); q.next())
        rows.append(QStringList{q.text(QStringLiteral("IDOM")), q.text(QStringLiteral("NUMEP")),
                                q.text(QStringLiteral("LOCALIT")),
                                q.displayText(QStringLiteral("DATAN")),
                                q.displayText(QStringLiteral("DATAD"))}
                        .join(u' '));
    return rows.join(u';');
}

// Each '\n' in the statement starts a new query line, and <P> stands for the table's path. A
// StoreError is not caught here, so a statement that should succeed but fails also fails its test.
void run(const PersonTableFixture& table, const QString& statement) {
    Query q;
    for (QString line : statement.split(u'\n')) {
        line.replace(QStringLiteral("<P>"), table.path());
        q.addLine(line);
    }
    q.execute();
}

// An empty result means that no StoreError was thrown; other exceptions pass through to the
// caller.
QString messageOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const StoreError& e) {
        return e.message();
    }
    return {};
}

} // namespace

// Qt Test calls statements() and errors() once for each row that their _data slots add; the other
// slots run once.
class TestQueryStatements : public QObject {
    Q_OBJECT

private slots:
    void createsThePersonTable();
    void statements_data();
    void statements();
    void parametersOfEveryType();
    void parameterParsingOff();
    void statementLines();
    void errors_data();
    void errors();
    void createRefusesAnExistingTableInAnyCase();
    void writesWhileAListingIsOpen();
    void backslashSeparatesFolders();
};

void TestQueryStatements::createsThePersonTable() {
    PersonTableFixture table;
    QVERIFY(QFile::exists(table.folder() + QStringLiteral("/Om.DBF")));
    const DbfFile file = DbfFile::open(table.path(), DbfFile::Access::Shared);
    QCOMPARE(file.recordCount(), 0u);
    QCOMPARE(file.languageDriver(), DbfFile::languageDriver1250);
    QCOMPARE(file.productionIndexFlag(), 0);
    const QList<std::tuple<QString, FieldType, int, int>> expected{
        {"IDOM", FieldType::Numeric, 10, 0},     {"NUMEP", FieldType::Character, 50, 0},
        {"TATA", FieldType::Character, 24, 0},   {"MAMA", FieldType::Character, 24, 0},
        {"ADRESA", FieldType::Character, 60, 0}, {"LOCALIT", FieldType::Character, 24, 0},
        {"CNP", FieldType::Character, 13, 0},    {"SEX", FieldType::Character, 1, 0},
        {"DATAN", FieldType::Date, 8, 0},        {"DECEDAT", FieldType::Character, 2, 0},
        {"DATAD", FieldType::Date, 8, 0},        {"OBS", FieldType::Character, 200, 0},
    };
    // The sizes have to agree before the loop, which uses the same index for both lists. Since
    // fields are compared by position, their order in the file is checked too.
    QCOMPARE(file.fields().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const auto& [name, type, length, decimals] = expected[i];
        QCOMPARE(file.fields()[i].name, name);
        QCOMPARE(file.fields()[i].type, type);
        QCOMPARE(file.fields()[i].length, length);
        QCOMPARE(file.fields()[i].decimals, decimals);
    }
    // The leading 1 is the deletion mark that precedes the fields of every DBF record. The fields
    // add up to 424 bytes, so a record takes 425.
    QCOMPARE(file.recordLength(), 1 + 10 + 50 + 24 + 24 + 60 + 24 + 13 + 1 + 8 + 2 + 8 + 200);
}

void TestQueryStatements::statements_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("rows");

    // What statements() puts into the table before each row's statements run. IDOM sorts as a
    // number: 7 comes before 10, where plain text would put "10" first.
    const QString base =
        QStringLiteral("7 POPESCU ION ARAD 01.01.1980 ;10 POPA MARIA BRAŞOV 15.06.1990 10.03.2020");
    QTest::newRow("nothing") << QStringList{} << base;
    // The doubled apostrophe is stored as one, and number 3 sorts ahead of 7, so the new row
    // stands before the base rows.
    QTest::newRow("insert literals, quote doubled, date in the program's format")
        << QStringList{"INSERT INTO \"<P>\"\n(IDOM, NUMEP, LOCALIT, DATAN)\nVALUES (3, "
                       "'O''NEIL ANA', 'ŞTEI', '20.01.2007')"}
        << "3 O'NEIL ANA ŞTEI 20.01.2007 ;" + base;
    // Four empty fields after the 0 still bring their four separators. Zero is a value like others
    // here, not a null.
    QTest::newRow("insert leaves unnamed columns null")
        << QStringList{"INSERT INTO \"<P>\" (IDOM) VALUES (0)"} << "0    ;" + base;
    QTest::newRow("update by number, several columns, null")
        << QStringList{"UPDATE \"<P>\"\nSET NUMEP='NOU NUME', DATAD=NULL\nWHERE IDOM=10"}
        << QStringLiteral("7 POPESCU ION ARAD 01.01.1980 ;10 NOU NUME BRAŞOV 15.06.1990 ");
    // NUMEP is 50 characters wide and POPA MARIA fills 10 of them; the comparison must disregard
    // the blanks behind it.
    QTest::newRow("update by text without its padding")
        << QStringList{"UPDATE \"<P>\" SET LOCALIT='ARINI' WHERE NUMEP='POPA MARIA'"}
        << QStringLiteral("7 POPESCU ION ARAD 01.01.1980 ;10 POPA MARIA ARINI 15.06.1990 "
                          "10.03.2020");
    QTest::newRow("update by date")
        << QStringList{"UPDATE \"<P>\" SET LOCALIT='X' WHERE DATAN='01.01.1980'"}
        << QStringLiteral("7 POPESCU ION X 01.01.1980 ;10 POPA MARIA BRAŞOV 15.06.1990 "
                          "10.03.2020");
    // Both names begin with POP, so if the asterisk worked as a wildcard, both rows would change.
    // It is compared as a plain character and no row matches.
    QTest::newRow("update of a prefix is no wildcard")
        << QStringList{"UPDATE \"<P>\" SET LOCALIT='X' WHERE NUMEP='POP*'"} << base;
    QTest::newRow("delete") << QStringList{"DELETE FROM \"<P>\"\nWHERE IDOM=7"}
                            << QStringLiteral("10 POPA MARIA BRAŞOV 15.06.1990 10.03.2020");
    QTest::newRow("update of several rows")
        << QStringList{"UPDATE \"<P>\" SET LOCALIT='Z', DATAN=NULL WHERE IDOM>0"}
        << QStringLiteral("7 POPESCU ION Z  ;10 POPA MARIA Z  10.03.2020");
    // With all rows gone there is nothing to join, so the rendered table is an empty string.
    QTest::newRow("delete of several rows")
        << QStringList{"DELETE FROM \"<P>\" WHERE IDOM<>0"} << QString();
    // A condition that matches nothing is not an error: the statement must finish without a
    // StoreError and leave the table alone.
    QTest::newRow("delete of no row") << QStringList{"DELETE FROM \"<P>\" WHERE IDOM=999"} << base;
    QTest::newRow("keywords in any case, table named in other case")
        << QStringList{"delete from \"<P>\" where idom = 7",
                       "Update \"<P>\" Set Localit = 'Y' Where Idom = 10"}
        << QStringLiteral("10 POPA MARIA Y 15.06.1990 10.03.2020");
    // After the first two statements number 7 belongs to the inserted row alone. The update must
    // reach that one, and the deleted POPESCU ION must not come back.
    QTest::newRow("deleted rows are not updated")
        << QStringList{"DELETE FROM \"<P>\" WHERE IDOM=7",
                       "INSERT INTO \"<P>\" (IDOM, NUMEP) VALUES (7, 'NOU')",
                       "UPDATE \"<P>\" SET LOCALIT='Z' WHERE IDOM=7"}
        << QStringLiteral("7 NOU Z  ;10 POPA MARIA BRAŞOV 15.06.1990 10.03.2020");
}

void TestQueryStatements::statements() {
    QFETCH(QStringList, statements);
    QFETCH(QString, rows);
    PersonTableFixture table;
    table.add(person(7, "POPESCU ION", "ARAD", Sex::Male, QDate(1980, 1, 1)));
    table.add(
        person(10, "POPA MARIA", "BRAŞOV", Sex::Female, QDate(1990, 6, 15), QDate(2020, 3, 10)));
    // The "nothing" row has no statements, so it compares the two people just added with the base
    // string itself.
    for (const QString& statement : statements) {
        QString s = statement;
        // This one row names the file as OM.DBF instead of using the fixture's path. The choice
        // hangs on the row's tag: if the tag is changed in only one place, run() fills in the
        // usual path and the test passes without trying the other case.
        if (QTest::currentDataTag() ==
            QByteArray("keywords in any case, table named in other case"))
            s.replace("<P>", table.folder() + QStringLiteral("/OM.DBF"));
        run(table, s);
    }
    QCOMPARE(render(table), rows);
}

void TestQueryStatements::parametersOfEveryType() {
    PersonTableFixture table;
    // Holds double quotes, an apostrophe, a comma and colons, the characters that mean something
    // in a statement. They must come back unchanged from both NUMEP and OBS.
    const QString typed = QStringLiteral("EL A SPUS \"DA\", L'A VAZUT: 10:30");
    table.add(person(5, typed, "IAŞI", Sex::Female, QDate(2001, 2, 28), QDate(2024, 2, 29), typed));

    Query q;
    table.openListing(q);
    QCOMPARE(q.count(), 1);
    QCOMPARE(q.text("IDOM"), QStringLiteral("5"));
    QCOMPARE(q.text("NUMEP"), typed);
    QCOMPARE(q.text("OBS"), typed);
    QCOMPARE(q.date("DATAN"), QDate(2001, 2, 28));
    QCOMPARE(q.date("DATAD"), QDate(2024, 2, 29));
    QCOMPARE(q.displayText("DATAD"), QStringLiteral("29.02.2024"));
    // No CNP was given for this person; such a column reads as empty text and also reports null.
    QCOMPARE(q.text("CNP"), QString());
    QVERIFY(q.isNull("CNP"));

    // The update of the register: values as parameters, the row addressed by a number.
    Query u;
    u.addLine(QStringLiteral("UPDATE \"%1\"").arg(table.path()));
    u.addLine(QStringLiteral("SET NUMEP=:NUMEP, DATAD=:DATAD, DECEDAT=:DECEDAT, IDOM=:NOU"));
    u.addLine(QStringLiteral("WHERE IDOM=:IDOM"));
    // Bound in lower case while the statement says :NUMEP, so parameter names match in any case.
    u.bindParameter("numep", ParameterValue::fromText("O'NEIL"));
    u.bindParameter("DATAD", ParameterValue::null());
    u.bindParameter("DECEDAT", ParameterValue::fromText("NU"));
    // Text bound to a numeric column is converted, here to 41. The condition has its own parameter
    // and is matched against the old number 5, although the same statement replaces it.
    u.bindParameter("NOU", ParameterValue::fromText("41"));
    u.bindParameter("IDOM", ParameterValue::fromNumber(5));
    u.execute();

    // An open query goes on showing the table as it was read, so it has to be reopened before the
    // update can be seen.
    q.close();
    q.open();
    QCOMPARE(q.text("NUMEP"), QStringLiteral("O'NEIL"));
    QCOMPARE(q.text("IDOM"), QStringLiteral("41"));
    QVERIFY(q.isNull("DATAD"));
    QVERIFY(!q.date("DATAD").isValid());
    QCOMPARE(q.text("DECEDAT"), QStringLiteral("NU"));

    // A number parameter that is no number addresses no row rather than every row.
    Query none;
    none.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=:ID").arg(table.path()));
    none.bindParameter("ID", ParameterValue::fromNumber(std::nan("")));
    QVERIFY_THROWS_EXCEPTION(StoreError, none.execute());
    q.close();
    q.open();
    QCOMPARE(q.count(), 1);

    // A date parameter addresses a date column.
    Query d;
    d.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE DATAN=:D").arg(table.path()));
    d.bindParameter("D", ParameterValue::fromDate(QDate(2001, 2, 28)));
    d.execute();
    q.close();
    q.open();
    // The updates above left DATAN at 28.02.2001, so the date matches the only row and the table
    // is now empty.
    QVERIFY(q.isEmpty());
}

void TestQueryStatements::parameterParsingOff() {
    PersonTableFixture table;
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (IDOM, NUMEP) VALUES (1, 'ORA "
                                          "10:30 :NUMEP')")
                               .arg(table.path());
    // Inside quotes :NUMEP is plain text in both modes. Nothing is bound, so if it were taken for
    // a marker the insert would fail. Both passes use IDOM 1, and the two resulting rows show that
    // the table accepts a repeated number.
    for (bool parsing : {true, false}) {
        Query q;
        q.setParameterParsing(parsing);
        q.addLine(insert);
        q.execute();
    }
    Query q;
    table.openListing(q);
    QCOMPARE(PersonTableFixture::column(q, "NUMEP"),
             QStringList({"ORA 10:30 :NUMEP", "ORA 10:30 :NUMEP"}));

    // Outside a quoted text the colon is a parameter marker only while parsing is on.
    Query p;
    p.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=:ID").arg(table.path()));
    QVERIFY(messageOf([&] { p.execute(); }).contains(":ID nu are valoare"));
    // The same line now fails for another reason: with parsing off the colon starts no parameter,
    // so the message says that a value was expected instead of naming an unbound :ID.
    p.setParameterParsing(false);
    QVERIFY(!p.parameterParsing());
    const QString off = messageOf([&] { p.execute(); });
    QVERIFY2(off.contains("se astepta o valoare"), qPrintable(off));
}

void TestQueryStatements::statementLines() {
    Query q;
    q.addLine("SELECT *");
    q.addLine("FROM \"x\"");
    q.addLine("ORDER BY NUMEP");
    // Line indexes count from 0, so 2 replaces the ORDER BY line. This query is never opened, so
    // its table "x" need not exist.
    q.setLine(2, "ORDER BY DATAN");
    QCOMPARE(q.lines(), QStringList({"SELECT *", "FROM \"x\"", "ORDER BY DATAN"}));
    q.bindParameter("A", ParameterValue::fromText("x"));
    q.clearLines();
    QVERIFY(q.lines().isEmpty());

    // Changing the lines forgets the parameters bound before.
    PersonTableFixture table;
    Query d;
    d.addLine(QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=:ID").arg(table.path()));
    d.bindParameter("ID", ParameterValue::fromNumber(1));
    // The replacement has exactly the same text, and the binding is dropped all the same. ID must
    // be bound again after setLine(), or execute() reports it as having no value.
    d.setLine(0, QStringLiteral("DELETE FROM \"%1\" WHERE IDOM=:ID").arg(table.path()));
    QVERIFY(messageOf([&] { d.execute(); }).contains(":ID nu are valoare"));
}

// Each row lists the lines of a failing statement and the fragments that its message must contain.
// Positions count from 1: in "WHERE IDX=1" the name IDX starts at column 7, after WHERE and a
// blank. The way a statement is split into lines therefore belongs to the expected result.
void TestQueryStatements::errors_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("fragments");

    QTest::newRow("unknown column")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, NUMX) VALUES (1, 'A')"}
        << QStringList{"coloana NUMX nu exista, la linia 1"};
    QTest::newRow("unknown column in where")
        << QStringList{"UPDATE \"<P>\"", "SET NUMEP='A'", "WHERE IDX=1"}
        << QStringList{"IDX", "linia 3, coloana 7"};
    // SEX is one character wide; a longer text is refused, not cut to fit.
    QTest::newRow("value too long")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, SEX) VALUES (1, 'BF')"}
        << QStringList{"\"BF\"", "SEX", "prea lunga"};
    // Column 12 is the opening apostrophe of the date, so the position given is that of the whole
    // value.
    QTest::newRow("date that does not exist")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, DATAN)", "VALUES (1, '31.02.2007')"}
        << QStringList{"31.02.2007", "DATAN", "linia 2, coloana 12"};
    // An impossible date in a condition is an error too, not a condition that simply matches no
    // row.
    QTest::newRow("date that does not exist in where")
        << QStringList{"DELETE FROM \"<P>\" WHERE DATAN='30.02.2007'"}
        << QStringList{"30.02.2007", "DATAN"};
    QTest::newRow("parameter never bound")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, NUMEP)", "VALUES (1, :NUMEP)"}
        << QStringList{":NUMEP nu are valoare", "linia 2, coloana 12"};
    QTest::newRow("misspelt keyword")
        << QStringList{"SELECT *", "FORM \"<P>\""}
        << QStringList{"se astepta FROM", "FORM", "linia 2, coloana 1"};
    QTest::newRow("outside the subset")
        << QStringList{"DROP TABLE \"<P>\""}
        << QStringList{"se astepta CREATE TABLE, INSERT, UPDATE, DELETE sau SELECT", "DROP"};
    // A missing condition does not mean every row: the statement is refused at its end, where
    // WHERE was expected.
    QTest::newRow("update without where") << QStringList{"UPDATE \"<P>\" SET NUMEP='A'"}
                                          << QStringList{"se astepta WHERE", "s-a terminat"};
    QTest::newRow("unclosed quote")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, NUMEP) VALUES (1, 'A)"}
        << QStringList{"apostroful de inchidere"};
    QTest::newRow("values and columns disagree")
        << QStringList{"INSERT INTO \"<P>\" (IDOM, NUMEP) VALUES (1)"}
        << QStringList{"2 coloane dar 1 valori"};
    QTest::newRow("missing table") << QStringList{"DELETE FROM \"<D>/Nu.dbf\" WHERE IDOM=1"}
                                   << QStringList{"Nu.dbf", "nu exista"};
    QTest::newRow("text to a number column")
        << QStringList{"UPDATE \"<P>\" SET IDOM='UNU' WHERE IDOM=7"} << QStringList{"UNU", "IDOM"};
    // Common number parsers accept "NaN" as a number, so this text needs a refusal of its own,
    // like the NaN parameter in parametersOfEveryType().
    QTest::newRow("not-a-number text in where")
        << QStringList{"UPDATE \"<P>\" SET NUMEP='X' WHERE IDOM='NaN'"}
        << QStringList{"NaN", "IDOM", "nu este un numar"};
    QTest::newRow("unknown column among the order's")
        << QStringList{"SELECT *", "FROM \"<P>\"", "ORDER BY NUMEP, NUMX"}
        << QStringList{"coloana NUMX nu exista, la linia 3, coloana 17"};
    QTest::newRow("order ending in a comma")
        << QStringList{"SELECT *", "FROM \"<P>\"", "ORDER BY NUMEP,"} << QStringList{"linia 3"};
    // Must stay on one line: errors() opens a SELECT * of several lines but executes one of a
    // single line, and executing is what has to fail here.
    QTest::newRow("select is opened, not executed")
        << QStringList{"SELECT * FROM \"<P>\""} << QStringList{"SELECT"};
}

void TestQueryStatements::errors() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, fragments);
    PersonTableFixture table;
    table.add(person(7, "POPESCU ION", "ARAD", Sex::Male, QDate(1980, 1, 1)));
    QFile file(table.folder() + QStringLiteral("/Om.DBF"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Keeps the whole file, header included, so that the comparison at the end notices any changed
    // byte and not just changed rows.
    const QByteArray before = file.readAll();
    file.close();

    Query q;
    for (QString line : lines) {
        line.replace("<P>", table.path());
        line.replace("<D>", table.folder());
        q.addLine(line);
    }
    const QString message = messageOf([&] {
        if (lines.first().startsWith("SELECT *") && lines.size() > 1)
            q.open();
        else
            q.execute();
    });
    // An empty message means the statement went through, which is a failure for every row of this
    // test.
    QVERIFY2(!message.isEmpty(), "no error");
    for (const QString& fragment : fragments)
        QVERIFY2(message.contains(fragment), qPrintable(message));
    // Every message names the table file, and nothing was written.
    QVERIFY2(message.contains(".dbf\""), qPrintable(message));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestQueryStatements::createRefusesAnExistingTableInAnyCase() {
    PersonTableFixture table;
    table.add(person(7, "POPESCU ION", "ARAD", Sex::Male, QDate(1980, 1, 1)));
    // The first spelling is the file's own, the other two differ only in case. Where the file
    // system distinguishes case, a plain check for the exact name would miss those two and allow a
    // second table beside the first.
    for (const char* name : {"Om.DBF", "OM.DBF", "om.dbf"}) {
        Query q;
        for (const QString& line : norvix::store::persontable::createStatementFor(
                 table.folder() + QLatin1Char('/') + QLatin1String(name)))
            q.addLine(line);
        const QString message = messageOf([&] { q.execute(); });
        QVERIFY2(message.contains("exista deja") && message.contains(QLatin1String(name)),
                 qPrintable(message));
    }
    Query q;
    table.openListing(q);
    // The person added at the start is still there, so none of the three refused statements
    // emptied the table.
    QCOMPARE(q.count(), 1);
}

void TestQueryStatements::writesWhileAListingIsOpen() {
    PersonTableFixture table;
    table.add(person(7, "POPESCU ION", "ARAD", Sex::Male, QDate(1980, 1, 1)));
    Query listing;
    table.openListing(listing);
    // Two changes follow the opening, a new row and an updated one, and the listing must not pick
    // up either until it is refreshed.
    table.add(person(8, "POPA ANA", "ARAD", Sex::Female, QDate(1981, 1, 1)));
    run(table, "UPDATE \"<P>\" SET LOCALIT='ARINI' WHERE IDOM=7");
    // The open listing kept no write out. It shows what it read; a field that it would read
    // now belongs to another state of the table, so it reads nothing, and the listing says so.
    QCOMPARE(listing.count(), 1);
    QCOMPARE(listing.text("NUMEP"), QStringLiteral("POPESCU ION"));
    QCOMPARE(listing.text("LOCALIT"), QString());
    QVERIFY(listing.changedSinceOpened());
    QVERIFY(listing.refreshIfChanged());
    // The refreshed listing has POPA ANA first with ARAD, then POPESCU ION with the new ARINI, so
    // one refresh brings in both the added row and the update.
    QCOMPARE(PersonTableFixture::column(listing, "LOCALIT"), QStringList({"ARAD", "ARINI"}));
    QVERIFY(!listing.changedSinceOpened());
}

void TestQueryStatements::backslashSeparatesFolders() {
    // The program joins its data folder and the table's name as Windows writes paths.
    PersonTableFixture table;
    const QString windowsStyle = table.folder() + QStringLiteral("\\Om.dbf");
    Query q;
    q.addLine(QStringLiteral("INSERT INTO \"%1\" (IDOM) VALUES (3)").arg(windowsStyle));
    q.execute();
    // addLine() appends, so the INSERT has to be cleared before the same query can take the
    // SELECT. Reading 3 back through the same spelling shows that writing and opening resolve the
    // backslash alike.
    q.clearLines();
    q.addLine("SELECT *");
    q.addLine(QStringLiteral("FROM \"%1\"").arg(windowsStyle));
    q.open();
    QCOMPARE(q.text("IDOM"), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestQueryStatements)
#include "tst_query_statements.moc"
