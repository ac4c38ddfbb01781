/*
 * Drives the sql and pack commands of norvix-cli against a real table file and checks output, exit
 * codes and the file afterwards. Before each test and data row init makes an empty table; insert
 * adds persons through the command line, while the large tables are filled directly. Some tests
 * open the same table in this process, to hold it against the command or to compare what both
 * read. Exit code 1 is an engine failure, 2 a usage error, and 3 a change that was made but not
 * confirmed by the disk.
 */
#include "CliRunner.h"
#include "FileContent.h"
#include "PersonTables.h"

#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using norvix::store::DbfFile;
using norvix::store::SettingsFile;
namespace persontable = norvix::store::persontable;

namespace {

// The first line of a SELECT * listing. The order counts, because tests pick cells by position:
// the name is cell 1 and the locality cell 5, counted from 0.
const QString header = QStringLiteral(
    "IDOM\tNUMEP\tTATA\tMAMA\tADRESA\tLOCALIT\tCNP\tSEX\tDATAN\tDECEDAT\tDATAD\tOBS");

// Puts the command word in front; options and statement lines follow as separate arguments.
QStringList sql(const QStringList& args) {
    return QStringList{QStringLiteral("sql")} + args;
}

} // namespace

class TestCliSql : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole class, so files other than the table stay there from test to
    // test. A test that depends on such a file has to remove it first.
    QTemporaryDir dir_;
    QString table_;

    // The path is put in double quotes, as the statements expect for a table given by file name.
    QString from() const { return QStringLiteral("FROM \"%1\"").arg(table_); }

    // Inserts one person through the command line, every value a parameter of its kind.
    CliResult insert(int id, const QString& name, const QString& locality, const QString& born,
                     const QString& died = {}) {
        // The parameter names are those of the columns, to suit the register's insert statement.
        // No date of death gives DECEDAT=NU and a null DATAD; with a date it is DA and the date
        // itself.
        QStringList args{QStringLiteral("--number"),
                         QStringLiteral("IDOM=%1").arg(id),
                         QStringLiteral("--param"),
                         QStringLiteral("NUMEP=") + name,
                         QStringLiteral("--param"),
                         QStringLiteral("TATA=ION"),
                         QStringLiteral("--param"),
                         QStringLiteral("MAMA=MARIA"),
                         QStringLiteral("--param"),
                         QStringLiteral("ADRESA=STR. MORII NR. 3"),
                         QStringLiteral("--param"),
                         QStringLiteral("LOCALIT=") + locality,
                         QStringLiteral("--param"),
                         QStringLiteral("CNP=1800101000001"),
                         QStringLiteral("--param"),
                         QStringLiteral("SEX=B"),
                         QStringLiteral("--date"),
                         QStringLiteral("DATAN=") + born,
                         QStringLiteral("--param"),
                         QStringLiteral("DECEDAT=") + (died.isEmpty() ? u"NU"_qs : u"DA"_qs)};
        if (died.isEmpty())
            args << QStringLiteral("--null") << QStringLiteral("DATAD");
        else
            args << QStringLiteral("--date") << QStringLiteral("DATAD=") + died;
        // The value holds both kinds of quotes and a semicolon, which would end or break a
        // statement if it were pasted into the text instead of being bound.
        args << QStringLiteral("--param") << QStringLiteral("OBS=a spus \"da\"; l-a dus 'acasă'");
        // The register's own insert.
        return runCli(sql(args + norvix::registering::insertStatement(table_)));
    }

private slots:
    void init() {
        table_ = dir_.filePath(QStringLiteral("Om.DBF"));
        // Takes away the table of the test before, so that the statement below creates a new one.
        QFile::remove(table_);
        const CliResult created = runCli(sql(persontable::createStatementFor(table_)));
        QVERIFY_CLI(created, 0);
        QVERIFY(created.out.isEmpty());
        QVERIFY(QFileInfo::exists(table_));
    }

    void insertsEachParameterKindAndSelects() {
        // The identifiers go in as 2, 0, 1, so neither the order of the file nor that of IDOM
        // agrees with the order by name expected below.
        QVERIFY_CLI(insert(2, QStringLiteral("TOMA DAN"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        QVERIFY_CLI(insert(0, QStringLiteral("ŞERBAN ANA"), QStringLiteral("BĂLENI"),
                           QStringLiteral("01.01.1980"), QStringLiteral("29.02.2020")),
                    0);
        QVERIFY_CLI(insert(1, QStringLiteral("SAVA O'NEIL"), QStringLiteral("ARINI"),
                           QStringLiteral("31.12.1999")),
                    0);

        const CliResult result =
            runCli(sql({QStringLiteral("SELECT *"), from(), QStringLiteral("ORDER BY NUMEP")}));
        QVERIFY_CLI(result, 0);
        QVERIFY(result.err.isEmpty());
        const QString obs = QStringLiteral("a spus \"da\"; l-a dus 'acasă'");
        // Ş after S, as a Romanian reader looks for it; a null date as nothing; UTF-8 out.
        const QStringList expected{
            header,
            QStringLiteral("1\tSAVA O'NEIL\tION\tMARIA\tSTR. MORII NR. 3\tARINI\t1800101000001\t"
                           "B\t31.12.1999\tNU\t\t") +
                obs,
            QStringLiteral("0\tŞERBAN ANA\tION\tMARIA\tSTR. MORII NR. 3\tBĂLENI\t1800101000001\t"
                           "B\t01.01.1980\tDA\t29.02.2020\t") +
                obs,
            QStringLiteral("2\tTOMA DAN\tION\tMARIA\tSTR. MORII NR. 3\tARINI\t1800101000001\tB\t"
                           "15.03.1985\tNU\t\t") +
                obs,
        };
        QCOMPARE(result.outLines(), expected);
        // The last row must have its line end too, which a comparison of split lines might not
        // show.
        QVERIFY(result.out.endsWith('\n'));
    }

    void filterAndCount_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        // The star matches any ending. SAMOILĂ and SAVA fit, TOMA does not, and the order by name
        // holds under the filter as well.
        QTest::newRow("prefix") << QStringList{QStringLiteral("--filter"),
                                               QStringLiteral("(NUMEP='SA*')")}
                                << QStringList{header, QStringLiteral("SAMOILĂ"),
                                               QStringLiteral("SAVA")};
        // No row fits, and that is no failure: the header is printed and the exit code stays 0.
        QTest::newRow("case-sensitive")
            << QStringList{QStringLiteral("--filter"), QStringLiteral("(NUMEP='sa*')")}
            << QStringList{header};
        // Each term removes one person: SAMOILĂ lives in BĂLENI, and TOMA was born in 1985.
        QTest::newRow("two terms and a date")
            << QStringList{QStringLiteral("--filter"),
                           QStringLiteral("(LOCALIT='ARINI') AND (DATAN>='01.01.1990')")}
            << QStringList{header, QStringLiteral("SAVA")};
        // A count is printed as a bare number, without the header.
        QTest::newRow("count") << QStringList{QStringLiteral("--count")}
                               << QStringList{QStringLiteral("3")};
        QTest::newRow("count under the filter")
            << QStringList{QStringLiteral("--count"), QStringLiteral("--filter"),
                           QStringLiteral("(LOCALIT='ARINI')")}
            << QStringList{QStringLiteral("2")};
        // The options stand in the other order here; it must make no difference.
        QTest::newRow("count of nothing")
            << QStringList{QStringLiteral("--filter"), QStringLiteral("(NUMEP='X*')"),
                           QStringLiteral("--count")}
            << QStringList{QStringLiteral("0")};
    }

    void filterAndCount() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        QVERIFY_CLI(insert(1, QStringLiteral("SAVA"), QStringLiteral("ARINI"),
                           QStringLiteral("31.12.1999")),
                    0);
        QVERIFY_CLI(insert(2, QStringLiteral("SAMOILĂ"), QStringLiteral("BĂLENI"),
                           QStringLiteral("01.01.2000")),
                    0);
        // Only the name column, so that the expectations stay short.
        const CliResult result =
            runCli(sql(options + QStringList{QStringLiteral("SELECT *"), from(),
                                             QStringLiteral("ORDER BY NUMEP")}));
        QVERIFY_CLI(result, 0);
        QStringList names;
        for (const QString& line : result.outLines()) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Cuts a row down to its name. The header is kept as it is, and so is the line of a
            // count, which has no TAB in it.
            names << (fields.size() > 1 && line != header ? fields[1] : line);
        }
        QCOMPARE(names, expected);
    }

    void updateAndDeleteAreExecuted() {
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        QVERIFY_CLI(insert(1, QStringLiteral("SAVA"), QStringLiteral("ARINI"),
                           QStringLiteral("31.12.1999")),
                    0);
        // Only person 1 moves to LUNCA, with the new locality bound as a parameter.
        CliResult result =
            runCli(sql({QStringLiteral("--param"), QStringLiteral("L=LUNCA"),
                        QStringLiteral("UPDATE \"%1\"").arg(table_),
                        QStringLiteral("SET LOCALIT=:L"), QStringLiteral("WHERE IDOM=1")}));
        QVERIFY_CLI(result, 0);
        QVERIFY(result.out.isEmpty());
        result = runCli(sql(
            {QStringLiteral("DELETE FROM \"%1\"").arg(table_), QStringLiteral("WHERE IDOM=0")}));
        QVERIFY_CLI(result, 0);
        // Both changes must have worked to leave LUNCA alone: without the update or without the
        // delete ARINI would still be listed.
        result = runCli(sql({QStringLiteral("SELECT DISTINCT LOCALIT"), from(),
                             QStringLiteral("ORDER BY LOCALIT")}));
        QVERIFY_CLI(result, 0);
        QCOMPARE(result.outLines(), (QStringList{u"LOCALIT"_qs, u"LUNCA"_qs}));
    }

    void insertWithoutIdentifierIsGivenTheNext_data() {
        QTest::addColumn<QString>("counter"); // IDOM of Norvix.ini beside the table; none: absent
        // A value of -1 means that no person is inserted beforehand.
        QTest::addColumn<int>("highestStored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("counterAfter");
        // With neither counter nor persons, numbering begins at 0 and the counter is left at 1.
        QTest::newRow("fresh folder") << QString() << -1 << "0"
                                      << "1";
        // The larger of the counter and the highest identifier plus one is taken: 41 against 8
        // gives 41, and the counter moves on to 42. In the next row it is 3 against 8, which gives
        // 8 and then 9.
        QTest::newRow("counter ahead of the table") << "41" << 7 << "41"
                                                    << "42";
        // A counter restored without its table, or edited: no identifier a person holds.
        QTest::newRow("counter behind the table") << "3" << 7 << "8"
                                                  << "9";
    }

    // An INSERT that names no IDOM takes the next identifier as the register does, from the
    // counter beside the table and the highest IDOM in it, and prints it; one that names its
    // IDOM keeps it and leaves the counter alone.
    void insertWithoutIdentifierIsGivenTheNext() {
        QFETCH(QString, counter);
        QFETCH(int, highestStored);
        QFETCH(QString, given);
        QFETCH(QString, counterAfter);
        const QString settings = dir_.filePath(QStringLiteral("Norvix.ini"));
        // The folder is shared, so a counter left by the row before would otherwise be found here.
        QFile::remove(settings);
        if (!counter.isNull())
            SettingsFile(settings).write(QStringLiteral("INDEX"), QStringLiteral("IDOM"), counter);
        if (highestStored >= 0)
            QVERIFY_CLI(insert(highestStored, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                               QStringLiteral("15.03.1985")),
                        0);
        // The insert just above named its IDOM, so the counter must still be as written, or
        // absent.
        QCOMPARE(SettingsFile(settings).read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 counter);

        const CliResult added =
            runCli(sql({QStringLiteral("--param"), QStringLiteral("N=POPA ANA"),
                        QStringLiteral("INSERT INTO \"%1\"").arg(table_), QStringLiteral("(NUMEP)"),
                        QStringLiteral("VALUES (:N)")}));
        QVERIFY_CLI(added, 0);
        // The identifier given is the only output, so a script can read it directly.
        QCOMPARE(added.outLines(), QStringList{given});
        QCOMPARE(SettingsFile(settings).read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 counterAfter);
        const CliResult listed =
            runCli(sql({QStringLiteral("--filter"), QStringLiteral("(NUMEP='POPA ANA')"),
                        QStringLiteral("SELECT *"), from()}));
        QVERIFY_CLI(listed, 0);
        // The header and one person: the statement was carried out once.
        QCOMPARE(listed.outLines().size(), 2);
        QCOMPARE(listed.outLines()[1].section(QLatin1Char('\t'), 0, 0), given);

        // 500 lies well above the counter, yet an insert that names its identifier must not move
        // it.
        QVERIFY_CLI(insert(500, QStringLiteral("SAVA"), QStringLiteral("ARINI"),
                           QStringLiteral("31.12.1999")),
                    0);
        QCOMPARE(SettingsFile(settings).read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 counterAfter);
    }

    // A listing open in another program keeps no write out, not even one that may not wait: the
    // write goes through, and the listing notices it before it shows a changed row.
    void writeGoesThroughAnOpenListing() {
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        norvix::store::Query listing;
        listing.addLine(QStringLiteral("SELECT *"));
        listing.addLine(from());
        // From here on this process has the table open, as a listing in another program would.
        listing.open();
        const QStringList update =
            sql({QStringLiteral("UPDATE \"%1\"").arg(table_), QStringLiteral("SET LOCALIT='LUNCA'"),
                 QStringLiteral("WHERE IDOM=0")});
        // The option has to stand before the statement, so it is put in after the command word.
        // With 0 seconds the update cannot wait, and it succeeds only if the open listing is no
        // obstacle.
        const CliResult written = runCli(
            QStringList{update[0], QStringLiteral("--wait"), QStringLiteral("0")} + update.mid(1));
        QVERIFY_CLI(written, 0);
        QVERIFY(written.errText().isEmpty());
        // The row was changed underneath the listing, which shows nothing for it until it has been
        // refreshed, and not the former value.
        QCOMPARE(listing.text(QStringLiteral("LOCALIT")), QString());
        QVERIFY(listing.refreshIfChanged());
        QCOMPARE(listing.text(QStringLiteral("LOCALIT")), QStringLiteral("LUNCA"));
    }

    // A statement that finds its table held waits for it up to --wait seconds, saying so once;
    // --wait 0 fails at once with the engine's message.
    void statementWaitsForAHeldTable() {
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        // Gives the same update with a different waiting time, so that the holder of the table is
        // the only cause of a refusal.
        const auto update = [this](const QString& seconds) {
            return sql({QStringLiteral("--wait"), seconds,
                        QStringLiteral("UPDATE \"%1\"").arg(table_),
                        QStringLiteral("SET LOCALIT='LUNCA'"), QStringLiteral("WHERE IDOM=0")});
        };
        // An optional lets the table be released in the middle of the test, by reset.
        std::optional<DbfFile> holder;
        holder.emplace(DbfFile::open(table_, DbfFile::Access::Exclusive));
        const CliResult refused = runCli(update(QStringLiteral("0")));
        QVERIFY_CLI(refused, 1);
        QVERIFY2(refused.errText().contains(QStringLiteral("folosita de alt program")),
                 qPrintable(describe(refused)));

        // The command has to run while this process goes on and later releases the table, so it is
        // started directly and not through runCli, which returns only with the result.
        QProcess waiting;
        // waitForReadyRead watches the current read channel, and the notice comes on the error
        // channel.
        waiting.setReadChannel(QProcess::StandardError);
        waiting.start(cliPath(), update(QStringLiteral("120")));
        QByteArray said;
        // Collects the notice piece by piece. The loop ends when its first word has come, when the
        // program has stopped, or after 60 seconds without anything new.
        while (!said.contains("Astept") && waiting.state() != QProcess::NotRunning &&
               waiting.waitForReadyRead(60000))
            said += waiting.readAllStandardError();
        QVERIFY2(said.contains("Astept cel mult 120 secunde"), said.constData());
        // Released only after the notice was seen, which proves that the statement did meet a held
        // table.
        holder.reset();
        QVERIFY(waiting.waitForFinished(120000));
        QCOMPARE(waiting.exitCode(), 0);
        const CliResult listed = runCli(sql({QStringLiteral("SELECT *"), from()}));
        QVERIFY2(listed.outText().contains(QStringLiteral("LUNCA")), qPrintable(describe(listed)));

        // A waiting time that is not a number is a usage error, not a wait of 0 seconds.
        QVERIFY_CLI(runCli(sql({QStringLiteral("--wait"), QStringLiteral("soon"),
                                QStringLiteral("SELECT *"), from()})),
                    2);
    }

    // Many rows come out whole: the output is buffered, and must still be complete at exit.
    void largeListingIsComplete() {
        constexpr int rows = 20000;
        {
            QList<norvix::testing::RawPerson> persons;
            // Six digits with leading zeros make the order by name the same as the order by
            // number, so the first and last lines are known in advance.
            for (int i = 0; i < rows; ++i)
                persons.append(norvix::testing::RawPerson(norvix::testing::person(
                    i, QStringLiteral("PERSOANA %1").arg(i, 6, 10, QLatin1Char('0')), QString())));
            // Written straight into the table that init made, because 20000 runs of the command
            // would take far too long.
            norvix::testing::PersonTable::existing(table_).addRaw(persons);
        }
        const CliResult result =
            runCli(sql({QStringLiteral("SELECT *"), from(), QStringLiteral("ORDER BY NUMEP")}));
        QVERIFY_CLI(result, 0);
        const QStringList lines = result.outLines();
        QCOMPARE(lines.size(), rows + 1);
        QVERIFY(lines[1].startsWith(QStringLiteral("0\tPERSOANA 000000\t")));
        QVERIFY(lines.last().startsWith(QStringLiteral("19999\tPERSOANA 019999\t")));
        // Eleven TABs separate twelve cells, so the last row was not cut off when the program
        // ended.
        QCOMPARE(lines.last().count(QLatin1Char('\t')), 11);
    }

    // A value that holds a TAB, a line break or a backslash stays on its row's line, in its
    // own cell.
    void controlCharactersStayInTheirCell() {
        QVERIFY_CLI(
            insert(1, QStringLiteral("ANA"), QStringLiteral("ARINI"), QStringLiteral("01.01.1980")),
            0);
        // The value is un, TAB, doi, a backslash, trei, CR, LF, patru, a backslash and the letter
        // n. It thus holds a real line break as well as the two characters that merely look like
        // one.
        QVERIFY_CLI(
            runCli(sql({QStringLiteral("--param"), QStringLiteral("O=un\tdoi\\trei\r\npatru\\n"),
                        QStringLiteral("UPDATE \"%1\" SET OBS = :O WHERE IDOM = 1").arg(table_)})),
            0);
        const CliResult listed = runCli(sql({QStringLiteral("SELECT *"), from()}));
        QVERIFY_CLI(listed, 0);
        const QStringList lines = listed.outLines();
        // The header and a single line: the line break in the value has not split the row.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].split(u'\t').size(), 12);
        // Control characters come out as a backslash and a letter, and a backslash itself is
        // doubled. So the line break becomes \r\n while the typed backslash and n become \\n, and
        // the two can still be told apart.
        QCOMPARE(lines[1].split(u'\t').last(), QStringLiteral("un\\tdoi\\\\trei\\r\\npatru\\\\n"));
    }

    // A table large enough to be read by several threads, with deleted rows, equal names and
    // names the collator orders on its own: the command line prints what the register's query
    // shows, row for row and byte for byte, filtered or not, and counts the same.
    void agreesWithTheListing_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::newRow("ordered by name") << QString() << QStringLiteral("NUMEP");
        QTest::newRow("prefix and locality")
            << QStringLiteral("(NUMEP='POP*') AND (LOCALIT='ARINI')") << QStringLiteral("NUMEP");
        QTest::newRow("by birth date, a date term")
            << QStringLiteral("(DATAN>='01.01.1990')") << QStringLiteral("DATAN");
        // Without an ORDER BY line the rows must come in the order of the file, even if several
        // threads read it.
        QTest::newRow("file order") << QStringLiteral("(SEX='F')") << QString();
    }

    void agreesWithTheListing() {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        // With 40000 rows and so few names each order has many ties, and these too must fall the
        // same way on both sides.
        const QStringList names{u"POPESCU ION"_qs, u"POPA ANA"_qs, u"ŞERBAN ŢUŢU"_qs,
                                u"STRAßE ILIE"_qs, u"ÎNCEU"_qs,    u"POP"_qs,
                                u"ZETA-ÂNA"_qs};
        const QStringList localities{u"ARINI"_qs, u"BĂLENI"_qs, u"ŞIRNA"_qs};
        constexpr int rows = 40000;
        {
            using norvix::testing::Sex;
            QList<norvix::testing::RawPerson> persons;
            for (int i = 0; i < rows; ++i) {
                // The values are computed from the row number, so a failure can be repeated
                // exactly. Each fifth person has no birth date, which tests null dates in the
                // order and in the date term.
                norvix::testing::RawPerson person(norvix::testing::person(
                    i, names[(i * 13) % names.size()], localities[(i / 3) % localities.size()],
                    i % 2 ? Sex::Male : Sex::Female,
                    i % 5 ? QDate(1950, 1, 1).addDays((i * 37) % 20000) : QDate()));
                // Marks the rows 3, 10, 17 and so on as deleted; neither side may show or count
                // them.
                person.deleted = i % 7 == 3;
                persons.append(person);
            }
            norvix::testing::PersonTable::existing(table_).addRaw(persons);
        }
        QStringList lines{QStringLiteral("SELECT *"), from()};
        if (!order.isEmpty())
            lines << QStringLiteral("ORDER BY ") + order;

        // The reference is the register's own query, run in this process over the same lines that
        // the command gets.
        norvix::store::Query query;
        for (const QString& line : lines)
            query.addLine(line);
        query.open();
        query.setFilterText(filter);
        query.setFiltered(true);
        // Built as UTF-8 bytes with its header, so that it can be compared with the raw output
        // without any decoding in between.
        QByteArray expected = header.toUtf8() + '\n';
        for (int row = 0; row < query.count(); ++row) {
            QStringList fields;
            for (int field = 0; field < 12; ++field)
                fields << query.displayText(row, field);
            expected += fields.join(QLatin1Char('\t')).toUtf8() + '\n';
        }
        // Without this, a filter that matched nothing would let two empty listings pass as
        // agreement.
        QVERIFY(query.count() > 0);

        const QStringList options =
            filter.isEmpty() ? QStringList() : QStringList{QStringLiteral("--filter"), filter};
        const CliResult printed = runCli(sql(options + lines));
        QVERIFY_CLI(printed, 0);
        QCOMPARE(printed.out, expected);
        // The count is a separate run and must come to the number of rows in the listing, under
        // the same filter.
        const CliResult counted =
            runCli(sql(options + QStringList{QStringLiteral("--count")} + lines));
        QVERIFY_CLI(counted, 0);
        QCOMPARE(counted.outText(), QString::number(query.count()) + QLatin1Char('\n'));
    }

    void unwritableOutputFails_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("sql") << "sql";
        QTest::newRow("cnp") << "cnp";
        QTest::newRow("verify") << "verify";
    }

    // Output that cannot be written out is a failure, not an empty success.
    void unwritableOutputFails() {
        QFETCH(QString, command);
        // This device opens normally and refuses each write with the error of a full disk.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("needs a device that refuses every write");
        // The arguments for sql are the default; the two other commands replace them below.
        QStringList args = sql({QStringLiteral("SELECT *"), from()});
        if (command == u"cnp")
            args = QStringList{QStringLiteral("cnp"), QStringLiteral("1800101000001")};
        if (command == u"verify") {
            const QString archive = dir_.filePath(QStringLiteral("Om.nvx"));
            // The archive would lie in the folder that is backed up, so one left over is removed
            // first.
            QFile::remove(archive);
            QVERIFY_CLI(runCli({QStringLiteral("backup"), dir_.path(), archive}), 0);
            args = QStringList{QStringLiteral("verify"), archive};
        }
        QProcess process;
        // Standard output is tied to the device directly, so the failure happens in the command's
        // own writes.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(cliPath(), args);
        QVERIFY(process.waitForFinished());
        // Checked first, because the exit code of a crashed program says nothing.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(!process.readAllStandardError().isEmpty());
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        // A piece of text that the message must contain. An empty one is found in any text and so
        // demands nothing.
        QTest::addColumn<QString>("named");
        // The table is never created. These mistakes must be found in the arguments, before the
        // engine looks for a file.
        const QString select = QStringLiteral("SELECT * FROM \"x.dbf\"");
        QTest::newRow("no line") << QStringList{u"sql"_qs} << QString();
        QTest::newRow("only options")
            << QStringList{u"sql"_qs, u"--count"_qs, u"--param"_qs, u"A=1"_qs} << QString();
        QTest::newRow("unknown option")
            << QStringList{u"sql"_qs, u"--sort"_qs, select} << u"--sort"_qs;
        QTest::newRow("option without value")
            << QStringList{u"sql"_qs, select, u"--filter"_qs} << u"--filter"_qs;
        QTest::newRow("param without =")
            << QStringList{u"sql"_qs, u"--param"_qs, u"NUMEP"_qs, select} << u"NUMEP"_qs;
        QTest::newRow("param without name")
            << QStringList{u"sql"_qs, u"--param"_qs, u"=POP"_qs, select} << u"=POP"_qs;
        QTest::newRow("number that is none")
            << QStringList{u"sql"_qs, u"--number"_qs, u"IDOM=12a"_qs, select} << u"12a"_qs;
        // The form is right but the day does not exist; the next row has a real day in a form that
        // is not accepted.
        QTest::newRow("date that does not exist")
            << QStringList{u"sql"_qs, u"--date"_qs, u"DATAN=31.02.2020"_qs, select}
            << u"31.02.2020"_qs;
        QTest::newRow("date in another format")
            << QStringList{u"sql"_qs, u"--date"_qs, u"DATAN=2020-02-01"_qs, select}
            << u"2020-02-01"_qs;
        QTest::newRow("null without a name")
            << QStringList{u"sql"_qs, u"--null"_qs, u"1X"_qs, select} << u"1X"_qs;
        // Only a SELECT can be counted, and the message has to say so. The insert must not be
        // carried out instead.
        QTest::newRow("count of an insert")
            << QStringList{u"sql"_qs, u"--count"_qs, u"INSERT INTO \"x.dbf\" (A) VALUES (1)"_qs}
            << u"SELECT"_qs;
        QTest::newRow("pack without file") << QStringList{u"pack"_qs} << u"pack TABLEFILE"_qs;
        QTest::newRow("pack with two files")
            << QStringList{u"pack"_qs, u"a.dbf"_qs, u"b.dbf"_qs} << u"pack TABLEFILE"_qs;
    }

    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const CliResult result = runCli(args);
        QVERIFY_CLI(result, 2);
        // Nothing may reach the output, where a script might take it for a result.
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.errText().contains(QStringLiteral("usage: norvix-cli ")),
                 qPrintable(result.errText()));
        QVERIFY2(result.errText().contains(named), qPrintable(result.errText()));
    }

    void engineErrors_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("named");
        // Only the folder can be used here: it exists with the test object, while table_ is set by
        // init, which runs after the data function. The rows therefore write %TABLE% for the
        // table's path.
        const QString missing = dir_.filePath(QStringLiteral("Lipsa.dbf"));
        QTest::newRow("missing table")
            << QStringList{u"SELECT *"_qs, QStringLiteral("FROM \"%1\"").arg(missing)}
            << QStringList{} << u"Lipsa.dbf"_qs;
        QTest::newRow("unknown column")
            << QStringList{u"INSERT INTO \"%TABLE%\" (VARSTA) VALUES (3)"_qs} << QStringList{}
            << u"VARSTA"_qs;
        // SEX has room for one character, and BF has two. The value must be refused, not cut.
        QTest::newRow("value too long")
            << QStringList{u"INSERT INTO \"%TABLE%\" (SEX) VALUES (:S)"_qs}
            << QStringList{u"--param"_qs, u"S=BF"_qs} << u"SEX"_qs;
        // Only ID is bound, so the message has to name the parameter that was left without a
        // value.
        QTest::newRow("unbound parameter")
            << QStringList{u"INSERT INTO \"%TABLE%\" (IDOM, NUMEP) VALUES (:ID, :NUME)"_qs}
            << QStringList{u"--number"_qs, u"ID=1"_qs} << u"NUME"_qs;
        QTest::newRow("outside the subset")
            << QStringList{u"DROP TABLE \"%TABLE%\""_qs} << QStringList{} << QString();
        // The quote is opened and not closed, so the filter fails while it is being read, before
        // any row is tested.
        QTest::newRow("filter that does not parse")
            << QStringList{u"SELECT *"_qs, u"FROM \"%TABLE%\""_qs}
            << QStringList{u"--filter"_qs, u"(NUMEP='POP*)"_qs} << QString();
        QTest::newRow("filter on an unknown field")
            << QStringList{u"SELECT *"_qs, u"FROM \"%TABLE%\""_qs}
            << QStringList{u"--filter"_qs, u"(NUME='POP*')"_qs} << u"NUME"_qs;
    }

    void engineErrors() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, options);
        QFETCH(QString, named);
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        // By now init has run and the path is known.
        lines.replaceInStrings(QStringLiteral("%TABLE%"), table_);
        // The whole file is kept, so that even a change to its header by a refused statement would
        // show.
        const QByteArray before = readFile(table_);
        const CliResult result = runCli(sql(options + lines));
        QVERIFY_CLI(result, 1);
        QVERIFY(result.out.isEmpty());
        QVERIFY(!result.err.trimmed().isEmpty());
        // The command line was well formed, so the message is about the statement and gives no
        // usage text.
        QVERIFY2(!result.errText().contains(QStringLiteral("usage:")),
                 qPrintable(result.errText()));
        QVERIFY2(result.errText().contains(named), qPrintable(result.errText()));
        QFile file(table_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Deleting only marks a row; pack rewrites the table without the marked ones. Three rows go
    // in, one is deleted, and two must be left.
    void packDropsDeletedRows() {
        for (int id = 0; id < 3; ++id)
            QVERIFY_CLI(insert(id, QStringLiteral("PERSOANA %1").arg(id), QStringLiteral("ARINI"),
                               QStringLiteral("15.03.1985")),
                        0);
        QVERIFY_CLI(runCli(sql({QStringLiteral("DELETE FROM \"%1\"").arg(table_),
                                QStringLiteral("WHERE IDOM=1")})),
                    0);
        // Measured after the delete, when the file still holds three records.
        const qint64 before = QFileInfo(table_).size();
        // The block closes the table again before pack runs, because pack refuses a table that is
        // open elsewhere, even for shared use.
        int recordLength = 0;
        { recordLength = DbfFile::open(table_, DbfFile::Access::Shared).recordLength(); }

        const CliResult packed = runCli({QStringLiteral("pack"), table_});
        QVERIFY_CLI(packed, 0);
        QVERIFY(packed.out.isEmpty());
        // Smaller by exactly one record: the deleted row is gone, and nothing else was added or
        // lost.
        QCOMPARE(QFileInfo(table_).size(), before - recordLength);
        {
            const DbfFile file = DbfFile::open(table_, DbfFile::Access::Shared);
            // Reads the number in the file itself, whereas the count below goes through the
            // engine, which passes over deleted rows anyway.
            QCOMPARE(file.recordCount(), 2u);
        }
        const CliResult listed =
            runCli(sql({QStringLiteral("--count"), QStringLiteral("SELECT *"), from()}));
        QCOMPARE(listed.outLines(), QStringList{QStringLiteral("2")});
    }

    // Once a change is committed (its journal gone, a packed table in place) it is done: a sync
    // of the folder that fails after that is a warning naming the table, with its own exit
    // code, and the change stands once; running the statement again would make it twice.
    void aChangeTheDiskDidNotConfirmIsReportedDone_data() {
        QTest::addColumn<QString>("kind");
        // In the order of LOCALIT, which is how they are read back. A change made twice shows as
        // well: a repeated insert would give LUNCA twice.
        QTest::addColumn<QString>("expected"); // the LOCALIT values afterwards, one a row
        QTest::newRow("insert") << u"insert"_qs << u"ARINI,ARINI,LUNCA"_qs;
        QTest::newRow("update") << u"update"_qs << u"ARINI,LUNCA"_qs;
        QTest::newRow("delete") << u"delete"_qs << u"ARINI"_qs;
        QTest::newRow("pack") << u"pack"_qs << u"ARINI"_qs;
    }
    void aChangeTheDiskDidNotConfirmIsReportedDone() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // The two persons are added in the normal way, so the failing sync touches only the
        // command under test.
        QVERIFY_CLI(insert(0, u"TOMA"_qs, u"ARINI"_qs, u"15.03.1985"_qs), 0);
        QVERIFY_CLI(insert(1, u"SAVA"_qs, u"ARINI"_qs, u"31.12.1999"_qs), 0);
        QStringList args;
        if (kind == u"insert") {
            args = sql({u"--number"_qs, u"IDOM=2"_qs, u"--param"_qs, u"L=LUNCA"_qs,
                        QStringLiteral("INSERT INTO \"%1\"").arg(table_), u"(IDOM, LOCALIT)"_qs,
                        u"VALUES (:IDOM, :L)"_qs});
        } else if (kind == u"update") {
            args = sql({QStringLiteral("UPDATE \"%1\"").arg(table_), u"SET LOCALIT='LUNCA'"_qs,
                        u"WHERE IDOM=1"_qs});
        } else if (kind == u"delete") {
            args = sql({QStringLiteral("DELETE FROM \"%1\"").arg(table_), u"WHERE IDOM=1"_qs});
        } else {
            // pack needs a deleted row to remove. That row is deleted here, still without the
            // failing sync.
            QVERIFY_CLI(
                runCli(sql({QStringLiteral("DELETE FROM \"%1\"").arg(table_), u"WHERE IDOM=1"_qs})),
                0);
            args = QStringList{u"pack"_qs, table_};
        }
        QProcessEnvironment disk;
        disk.insert(u"LD_PRELOAD"_qs, QStringLiteral(NORVIX_FULL_DISK_LIBRARY));
        // The library watches the table's own folder, since its sync is the one that has to fail.
        disk.insert(u"NORVIX_FULL_DISK"_qs, dir_.path());
        disk.insert(u"NORVIX_FAIL_SYNC_AFTER_COMMIT"_qs, u"1"_qs);
        disk.insert(u"ASAN_OPTIONS"_qs,
                    qEnvironmentVariable("ASAN_OPTIONS") + u":verify_asan_link_order=0"_qs);
        const CliResult result = runCli(args, {}, disk);
        // A code of its own, so that a caller can tell a change already made from a failed one and
        // does not run it again.
        QVERIFY2(result.exitCode == 3, qPrintable(describe(result)));
        QVERIFY2(result.errText().contains(u"avertisment"_qs), qPrintable(describe(result)));
        // The closing quote right after the name makes sure that the table is meant, and not a
        // file whose name only begins like it.
        QVERIFY2(result.errText().contains(QFileInfo(table_).fileName() + u'"'),
                 qPrintable(describe(result)));
        QVERIFY2(!result.errText().contains(u".jurnal"_qs), qPrintable(describe(result)));
        // The journal is gone, so the next program that opens the table finds nothing to undo.
        QVERIFY(!QFileInfo::exists(table_ + u".jurnal"_qs));

        const CliResult listed = runCli(sql({u"SELECT *"_qs, from(), u"ORDER BY LOCALIT"_qs}));
        QVERIFY_CLI(listed, 0);
        QStringList localities;
        // Leaves out the header and takes cell 5, which is LOCALIT.
        for (const QString& line : listed.outLines().mid(1))
            localities << line.section(u'\t', 5, 5);
        QCOMPARE(localities.join(u','), expected);
    }

    void packFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("held by another program") << u"held"_qs;
        QTest::newRow("missing file") << u"missing"_qs;
        QTest::newRow("not a table") << u"foreign"_qs;
    }

    void packFailures() {
        QFETCH(QString, kind);
        QString path = table_;
        // The two other kinds point to a file of their own; for the held table the path stays that
        // of init.
        if (kind == QLatin1String("missing")) {
            path = dir_.filePath(QStringLiteral("Lipsa.dbf"));
        } else if (kind == QLatin1String("foreign")) {
            path = dir_.filePath(QStringLiteral("Note.dbf"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a dBase table, only some words\n");
        }
        QVERIFY_CLI(insert(0, QStringLiteral("TOMA"), QStringLiteral("ARINI"),
                           QStringLiteral("15.03.1985")),
                    0);
        // Leaves a deleted row in the table, so a pack that went ahead in spite of the holder
        // would change the file.
        QVERIFY_CLI(runCli(sql({QStringLiteral("DELETE FROM \"%1\"").arg(table_),
                                QStringLiteral("WHERE IDOM=0")})),
                    0);
        const QByteArray before = readFile(path);

        std::optional<DbfFile> holder;
        // Shared access is enough to stop pack, which needs the table for itself.
        if (kind == QLatin1String("held"))
            holder.emplace(DbfFile::open(table_, DbfFile::Access::Shared));
        const CliResult result = runCli({QStringLiteral("pack"), path});
        QVERIFY_CLI(result, 1);
        QVERIFY2(result.errText().contains(QFileInfo(path).fileName()),
                 qPrintable(result.errText()));
        // Given back before the file is read for the comparison below.
        holder.reset();

        QFile file(path);
        if (kind == QLatin1String("missing")) {
            // A failed pack must not leave an empty file under the missing name.
            QVERIFY(!file.exists());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            // A refused file has to be the same byte for byte, whether it is a table in use or no
            // table at all.
            QCOMPARE(file.readAll(), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSql)
#include "tst_cli_sql.moc"
