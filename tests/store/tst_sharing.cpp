#include "FileContent.h"
#include "PersonTables.h"
#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/SelectScan.h"
#include "store/SqlParser.h"
#include "store/StoreError.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <chrono>
#include <cstdio>

using namespace norvix::store;

// Several programs on one table: each test's other programs are this binary, run again with the
// arguments that main() reads.
namespace {

constexpr int fixtureRows = 3000;
constexpr int localities = 5;

// Rows in stretches of 200 per locality, so that a statement over one locality reaches records
// far apart in the file, which a writer changes with several writes.
void makeFixture(const QString& path) {
    QList<norvix::testing::RawPerson> persons;
    for (int i = 0; i < fixtureRows; ++i)
        persons.append(norvix::testing::RawPerson(norvix::testing::person(
            i, QStringLiteral("POPESCU ION %1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("L%1").arg(i / 200 % localities))));
    norvix::testing::PersonTable::createdAt(path).addRaw(persons);
}

// Multi-row updates and deletes, and inserts, each one statement.
QList<QStringList> writerStatements(const QString& path) {
    const QString table = persontable::quotedPath(path);
    QList<QStringList> statements;
    for (int k = 0; k < 60; ++k) {
        const QString locality = QStringLiteral("L%1").arg(k % localities);
        if (k % 6 == 5)
            statements.append({QStringLiteral("DELETE FROM ") + table,
                               QStringLiteral("WHERE LOCALIT='%1'").arg(locality)});
        else if (k % 6 == 3)
            statements.append(
                {QStringLiteral("INSERT INTO ") + table, QStringLiteral("(IDOM, NUMEP, LOCALIT)"),
                 QStringLiteral("VALUES (%1, 'ADAUGAT %1', '%2')").arg(10000 + k).arg(locality)});
        else
            statements.append({QStringLiteral("UPDATE ") + table,
                               QStringLiteral("SET OBS='PAS %1', ADRESA='STR %1'").arg(k),
                               QStringLiteral("WHERE LOCALIT='%1'").arg(locality)});
    }
    return statements;
}

void run(const QStringList& lines) {
    Query q;
    for (const QString& line : lines)
        q.addLine(line);
    q.execute();
}

// A listing by name, every field of every row, as a short fingerprint; and its count.
struct Seen {
    QByteArray listing;
    qint64 count = 0;
};

// How many times a listing found the table changed while its fields were read, and was opened
// again, as the register opens its listing again.
int reopenings = 0;

// With `everyField`, the rows are read whole in the opening's pass, as for a listing that is
// printed; without, the fields that no order or filter needs are read when shown, as the grid
// reads them.
QByteArray listingOf(const QString& path, bool everyField = true) {
    Query q;
    q.setHoldEveryField(everyField);
    q.addLine(QStringLiteral("SELECT * FROM %1 ORDER BY NUMEP").arg(persontable::quotedPath(path)));
    q.open();
    for (;;) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int row = 0; row < q.count(); ++row)
            for (int field = 0; field < q.fieldNames().size(); ++field) {
                hash.addData(q.displayText(row, field).toUtf8());
                hash.addData("|");
            }
        // A field of a changed table reads blank and is noticed: what was shown is not kept.
        if (!q.noticedChange())
            return hash.result().toHex() + ' ' + QByteArray::number(q.count());
        ++reopenings;
        q.refreshIfChanged();
    }
}

qint64 countOf(const QString& path) {
    return scan::count(
        sql::parse({QStringLiteral("SELECT * FROM %1").arg(persontable::quotedPath(path))}, true),
        {}, std::nullopt);
}

// Spread over more of the readers' passes by a pause between statements.
int writerMain(const QString& path) {
    for (const QStringList& statement : writerStatements(path)) {
        run(statement);
        QThread::msleep(10);
    }
    return 0;
}

// Holds a listing open until its standard input closes, as a register would.
int listingMain(const QString& path) {
    Query listing;
    listing.addLine(QStringLiteral("SELECT * FROM %1").arg(persontable::quotedPath(path)));
    listing.open();
    std::puts("open");
    std::fflush(stdout);
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
    }
    return 0;
}

// Inserts `count` persons from `first` on, one statement each, failing on a lock not had at
// once: a writer waits only for the statement of another writer, a moment.
int inserterMain(const QString& path, int first, int count) {
    DbfFile::setLockWait(std::chrono::seconds(5));
    for (int i = first; i < first + count; ++i)
        run({QStringLiteral("INSERT INTO ") + persontable::quotedPath(path),
             QStringLiteral("(IDOM, NUMEP, LOCALIT)"),
             QStringLiteral("VALUES (%1, 'INSERAT %1', 'ARINI')").arg(i)});
    return 0;
}

QString self() {
    return QCoreApplication::applicationFilePath();
}

} // namespace

class TestSharing : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString freshTable(const QString& name) {
        const QString folder = dir_.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Om.dbf");
        makeFixture(path);
        return path;
    }

private slots:
    // A reader in a loop while another program runs multi-row updates, deletes and inserts:
    // every listing and every count is that of the table before or after some statement.
    void readersSeeWholeStatementsOnly() {
        const QString path = freshTable(QStringLiteral("loop"));
        const QByteArray original = readFile(path);
        QSet<QByteArray> listings;
        QSet<qint64> counts;
        const auto note = [&] {
            listings.insert(listingOf(path));
            counts.insert(countOf(path));
        };
        note();
        for (const QStringList& statement : writerStatements(path)) {
            run(statement);
            note();
        }
        // An update of a locality already deleted changes nothing; the others each give a state.
        QVERIFY(listings.size() > writerStatements(path).size() * 3 / 4);
        writeFile(path, original);

        QProcess writer;
        writer.start(self(), {QStringLiteral("--writer"), path});
        QVERIFY(writer.waitForStarted());
        int readings = 0;
        QSet<QByteArray> seenListings;
        for (bool last = false; !last; ++readings) {
            last = writer.state() == QProcess::NotRunning || writer.waitForFinished(0);
            const QByteArray listing = listingOf(path, readings % 4 != 3);
            const qint64 count = countOf(path);
            QVERIFY2(listings.contains(listing),
                     qPrintable(QStringLiteral("reading %1 shows no state of the table: %2")
                                    .arg(readings)
                                    .arg(QString::fromLatin1(listing))));
            QVERIFY2(counts.contains(count), qPrintable(QString::number(count)));
            seenListings.insert(listing);
        }
        QCOMPARE(writer.exitCode(), 0);
        qInfo("%d readings saw %lld of the %lld states, %d opened again after a change", readings,
              qint64(seenListings.size()), qint64(listings.size()), reopenings);
    }

    // A listing open in another program keeps no writer waiting, even one that may not wait at
    // all; only a pack needs the table alone, and is refused until the listing closes.
    void onlyAPackWaitsForAnOpenListing() {
        const QString path = freshTable(QStringLiteral("open"));
        run({QStringLiteral("DELETE FROM ") + persontable::quotedPath(path),
             QStringLiteral("WHERE LOCALIT='L1'")});
        QProcess listing;
        listing.start(self(), {QStringLiteral("--listing"), path});
        QVERIFY(listing.waitForReadyRead(30000));
        QCOMPARE(listing.readLine().trimmed(), QByteArray("open"));

        DbfFile::setLockWait(std::chrono::milliseconds(0));
        const auto restore = qScopeGuard([] { DbfFile::setLockWait(std::chrono::seconds(10)); });
        run({QStringLiteral("UPDATE ") + persontable::quotedPath(path),
             QStringLiteral("SET OBS='SCRIS'"), QStringLiteral("WHERE LOCALIT='L2'")});
        run({QStringLiteral("INSERT INTO ") + persontable::quotedPath(path),
             QStringLiteral("(IDOM, NUMEP)"), QStringLiteral("VALUES (5000, 'NOU')")});
        QCOMPARE(listingOf(path).split(' ').last(), QByteArray::number(fixtureRows - 600 + 1));

        const QByteArray before = readFile(path);
        try {
            DbfFile::open(path, DbfFile::Access::Exclusive).pack();
            QFAIL("the pack ran with a listing open in another program");
        } catch (const TableHeldError& held) {
            QVERIFY2(held.message().contains(QStringLiteral("folosita de alt program")),
                     qPrintable(held.message()));
        }
        QCOMPARE(readFile(path), before);

        listing.closeWriteChannel();
        QVERIFY(listing.waitForFinished(30000));
        DbfFile::open(path, DbfFile::Access::Exclusive).pack();
        QCOMPARE(DbfFile::open(path, DbfFile::Access::Shared).recordCount(),
                 quint32(fixtureRows - 600 + 1));
    }

    // Two programs inserting at the same time take turns statement by statement: every row is
    // stored, once.
    void writersTakeTurns() {
        const QString path = freshTable(QStringLiteral("writers"));
        QProcess first;
        QProcess second;
        first.start(self(), {QStringLiteral("--insert"), path, QStringLiteral("20000"),
                             QStringLiteral("150")});
        second.start(self(), {QStringLiteral("--insert"), path, QStringLiteral("30000"),
                              QStringLiteral("150")});
        for (QProcess* process : {&first, &second}) {
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        Query q;
        q.addLine(QStringLiteral("SELECT * FROM %1").arg(persontable::quotedPath(path)));
        q.open();
        QCOMPARE(q.count(), fixtureRows + 300);
        QSet<QString> ids;
        for (q.first(); !q.atEnd(); q.next())
            ids.insert(q.text(QStringLiteral("IDOM")));
        QCOMPARE(ids.size(), fixtureRows + 300);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == u"--writer")
            return writerMain(args[2]);
        if (args.size() == 3 && args[1] == u"--listing")
            return listingMain(args[2]);
        if (args.size() == 5 && args[1] == u"--insert")
            return inserterMain(args[2], args[3].toInt(), args[4].toInt());
    } catch (const StoreError& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    TestSharing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharing.moc"
