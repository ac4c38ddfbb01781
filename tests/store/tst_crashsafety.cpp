#include "FileContent.h"
#include "KilledRun.h"
#include "PersonTables.h"
#include "store/DbfFile.h"
#include "store/DbfTesting.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace norvix::store;

namespace {

// How many rows the UPDATE and the DELETE reach. A few dozen keep the sweep quick enough for
// every run; NORVIX_KILL_ROWS=1000 gives the figures of a larger one.
int reachedRows() {
    const int rows = qEnvironmentVariableIntValue("NORVIX_KILL_ROWS");
    return rows > 0 ? rows : 24;
}

// A person table whose every other live row is in IAŞI (the rows that the UPDATE and the
// DELETE reach), with a deleted row after every fourth one for the pack to drop.
void makeFixture(const QString& path, int reached) {
    QList<norvix::testing::RawPerson> persons;
    for (int i = 0; i < 2 * reached; ++i) {
        norvix::testing::RawPerson person(
            norvix::testing::person(i, QStringLiteral("POPESCU ION %1").arg(i),
                                    i % 2 ? QStringLiteral("IAŞI") : QStringLiteral("BRAŞOV"),
                                    norvix::testing::Sex::Male, QDate(1950, 1, 1).addDays(i)));
        persons.append(person);
        if (i % 4 == 3) {
            person.deleted = true;
            person.locality = QStringLiteral("IAŞI");
            persons.append(person);
        }
    }
    norvix::testing::PersonTable::createdAt(path).addRaw(persons);
}

void runStatement(const QStringList& lines) {
    Query q;
    for (const QString& line : lines)
        q.addLine(line);
    q.execute();
}

using Operation = std::function<void(const QString& path)>;

struct NamedOperation {
    const char* name;
    Operation run;
};

QList<NamedOperation> operations() {
    const auto quoted = [](const QString& path) {
        return persontable::quotedPath(path);
    };
    return {
        {"INSERT",
         [=](const QString& path) {
             runStatement({QStringLiteral("INSERT INTO %1").arg(quoted(path)),
                           QStringLiteral("(IDOM, NUMEP, LOCALIT, SEX, DECEDAT)"),
                           QStringLiteral("VALUES (9999, 'IONESCU ANA', 'CLUJ', 'F', 'NU')")});
         }},
        {"UPDATE",
         [=](const QString& path) {
             runStatement({QStringLiteral("UPDATE %1").arg(quoted(path)),
                           QStringLiteral("SET OBS = 'MUTAT', ADRESA = 'STR. MARE 1'"),
                           QStringLiteral("WHERE LOCALIT = 'IAŞI'")});
         }},
        {"DELETE",
         [=](const QString& path) {
             runStatement({QStringLiteral("DELETE FROM %1").arg(quoted(path)),
                           QStringLiteral("WHERE LOCALIT = 'IAŞI'")});
         }},
        {"pack",
         [](const QString& path) {
             DbfFile::open(path, DbfFile::Access::Exclusive).pack();
         }},
    };
}

bool runKilledAt(const Operation& operation, const QString& path, int at) {
    return ::runKilledAt([&] { operation(path); }, at);
}

// What the next writer sees: opening the table for writing rolls back whatever was cut short.
QByteArray reopened(const QString& path) {
    { const DbfFile table = DbfFile::open(path, DbfFile::Access::Write); }
    return readFile(path);
}

// The first kill point at which the table's bytes have changed: the call just before it is the
// first write to the table, so killed there the journal is sealed and the table untouched.
int firstKillAfterATableWrite(const Operation& operation, const QString& path) {
    const QByteArray before = readFile(path);
    for (int at = 1;; ++at) {
        const bool finished = runKilledAt(operation, path, at);
        const bool changed = readFile(path) != before;
        writeFile(path, before);
        QFile::remove(path + QStringLiteral(".jurnal"));
        if (changed)
            return at;
        if (finished)
            qFatal("the operation never changed the table");
    }
}

QStringList folderFiles(const QString& path) {
    return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
}

// The rows as the program's listing shows them: IDOM, NUMEP, LOCALIT, OBS.
QStringList listedRows(const QString& path) {
    Query q;
    q.addLine(QStringLiteral("SELECT * FROM %1").arg(persontable::quotedPath(path)));
    q.open();
    QStringList rows;
    for (q.first(); !q.atEnd(); q.next())
        rows << QStringList{q.text(QStringLiteral("IDOM")), q.text(QStringLiteral("NUMEP")),
                            q.text(QStringLiteral("LOCALIT")), q.text(QStringLiteral("OBS"))}
                    .join(u'|');
    return rows;
}

// The same rows as another dBase reader sees them; empty when that reader is not installed.
std::optional<QStringList> otherReaderRows(const QString& path) {
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString script = QStringLiteral(R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1250'):
    print('|'.join([str(int(r['IDOM'])), r['NUMEP'], r['LOCALIT'], r['OBS']]))
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The rows of a listing on one line, as the reader of another process prints them.
QString joined(const QStringList& rows) {
    return rows.join(u'\t');
}

// A listing open in another process for as long as it lives: a register on another computer.
// Asked, it opens itself again when the table changed and tells the rows it shows.
class OtherReader {
public:
    explicit OtherReader(const QString& path) {
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reader"), path});
        QVERIFY(process_.waitForReadyRead(30000));
        QCOMPARE(process_.readLine().trimmed(), QByteArray("open"));
    }
    ~OtherReader() {
        process_.closeWriteChannel();
        process_.waitForFinished(30000);
    }

    QString rows() {
        process_.write("rows\n");
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000))
                return QStringLiteral("(no answer)");
        return QString::fromUtf8(process_.readLine()).chopped(1);
    }

private:
    QProcess process_;
};

// The other process of OtherReader.
int readerMain(const QString& path) {
    QTextStream in(stdin);
    Query listing;
    listing.setKeyField(QStringLiteral("IDOM"));
    listing.addLine(
        QStringLiteral("SELECT * FROM %1 ORDER BY IDOM").arg(persontable::quotedPath(path)));
    listing.open();
    std::puts("open");
    std::fflush(stdout);
    for (QString line; in.readLineInto(&line);) {
        listing.refreshIfChanged();
        QStringList rows;
        for (listing.first(); !listing.atEnd(); listing.next())
            rows << QStringList{listing.text(QStringLiteral("IDOM")),
                                listing.text(QStringLiteral("NUMEP")),
                                listing.text(QStringLiteral("LOCALIT")),
                                listing.text(QStringLiteral("OBS"))}
                        .join(u'|');
        std::puts(qPrintable(joined(rows)));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString freshFolder(const QString& name) {
        const QString folder = dir_.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void killAtEverySystemCall_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("readerElsewhere");
        for (int i = 0; i < operations().size(); ++i) {
            QTest::newRow(operations()[i].name) << i << false;
            // A pack needs the table alone: with a reader open it is refused (below).
            if (QByteArrayView(operations()[i].name) != "pack")
                QTest::addRow("%s, a reader open in another process", operations()[i].name)
                    << i << true;
        }
    }

    // Killed before any one of its system calls, a statement or a pack leaves the table as it
    // was or as the statement leaves it, and this program and another reader agree on its rows.
    void killAtEverySystemCall() {
        QFETCH(int, index);
        QFETCH(bool, readerElsewhere);
        const NamedOperation op = operations()[index];
        const QString folder = freshFolder(QString::fromLatin1(op.name));
        const QString path = folder + QStringLiteral("/Om.dbf");
        makeFixture(path, reachedRows());
        const QByteArray before = readFile(path);
        const QString rowsBefore = joined(listedRows(path));
        op.run(path);
        const QByteArray after = readFile(path);
        const QString rowsAfter = joined(listedRows(path));
        QVERIFY(after != before);
        const QStringList cleanFolder = folderFiles(path);
        writeFile(path, before);
        // What a listing open elsewhere shows after each kill, once it has noticed the change:
        // it rolls back a write cut short as well as a writer would.
        std::optional<OtherReader> reader;
        if (readerElsewhere)
            reader.emplace(path);

        int points = 0;
        int neither = 0;
        for (int at = 1;; ++at) {
            writeFile(path, before);
            const bool finished = runKilledAt(op.run, path, at);
            const QString shown = reader ? reader->rows() : QString();
            const QByteArray seen = reopened(path);
            if (reader) {
                QVERIFY2(
                    shown == rowsBefore || shown == rowsAfter,
                    qPrintable(QStringLiteral("%1 killed at system call %2: the reader shows %3")
                                   .arg(QLatin1String(op.name))
                                   .arg(at)
                                   .arg(shown)));
                // The reader and the next writer agree on the state the kill left.
                QCOMPARE(shown == rowsAfter, seen == after);
            }
            if (seen != before && seen != after) {
                ++neither;
                qWarning("%s killed at system call %d: neither before nor after", op.name, at);
            }
            QCOMPARE(folderFiles(path), cleanFolder);
            if (finished) {
                QCOMPARE(seen, after);
                break;
            }
            ++points;
        }
        qInfo("%s over %d reached rows: %d kill points, %d outcomes neither before nor after",
              op.name, reachedRows(), points, neither);
        QCOMPARE(neither, 0);
        QVERIFY(points > 3);

        for (const QByteArray& state : {before, after}) {
            writeFile(path, state);
            const std::optional<QStringList> theirs = otherReaderRows(path);
            if (!theirs)
                QSKIP("needs /usr/bin/python3 with the Debian module python3-dbfread");
            QCOMPARE(*theirs, listedRows(path));
        }
    }

    // A roll-back that is itself killed is rolled back again by the next open, which still
    // finds the table as it was; a reader rolls back as well as a writer.
    void rollBackSurvivesItsOwnKill() {
        const QString folder = freshFolder(QStringLiteral("rollback"));
        const QString path = folder + QStringLiteral("/Om.dbf");
        const QString journal = path + QStringLiteral(".jurnal");
        makeFixture(path, reachedRows());
        const QByteArray before = readFile(path);
        const Operation update = operations()[1].run;

        // Killed when the journal is sealed and the first block of rows is written.
        const int firstWritten = firstKillAfterATableWrite(update, path);
        QVERIFY(!runKilledAt(update, path, firstWritten));
        QVERIFY(QFileInfo::exists(journal));
        QVERIFY(readFile(path) != before);
        const QByteArray torn = readFile(path);
        const QByteArray journalBytes = readFile(journal);

        const Operation recover = [](const QString& table) {
            const DbfFile file = DbfFile::open(table, DbfFile::Access::Exclusive);
        };
        int points = 0;
        for (int at = 1;; ++at) {
            writeFile(path, torn);
            writeFile(journal, journalBytes);
            const bool finished = runKilledAt(recover, path, at);
            QCOMPARE(reopened(path), before);
            QVERIFY(!QFileInfo::exists(journal));
            if (finished)
                break;
            ++points;
        }
        QVERIFY(points >= 3);

        writeFile(path, torn);
        writeFile(journal, journalBytes);
        const QStringList rows = listedRows(path); // a reader: the listing
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(readFile(path), before);
        QCOMPARE(rows.size(), 2 * reachedRows());
    }

    // A journal that a kill cut short before it was sealed says the table was never touched.
    void journalCutShortIsDropped() {
        const QString folder = freshFolder(QStringLiteral("cutshort"));
        const QString path = folder + QStringLiteral("/Om.dbf");
        const QString journal = path + QStringLiteral(".jurnal");
        makeFixture(path, 4);
        const Operation insert = operations()[0].run;
        QVERIFY(!runKilledAt(insert, path, firstKillAfterATableWrite(insert, path) - 1));
        const QByteArray whole = readFile(journal);
        QVERIFY(!whole.isEmpty());
        QByteArray flipped = whole;
        flipped[whole.size() / 2] = char(flipped[whole.size() / 2] ^ 1);
        // The header's date is changed by hand here: only a roll-back would undo that.
        const QByteArray changed = readFile(path).replace(1, 3, "\x01\x02\x03");
        for (const QByteArray& damaged :
             {QByteArray(), whole.left(10), whole.left(whole.size() - 1), flipped}) {
            writeFile(path, changed);
            writeFile(journal, damaged);
            QCOMPARE(reopened(path), changed);
            QVERIFY(!QFileInfo::exists(journal));
        }
        writeFile(journal, whole);
        QVERIFY(reopened(path) != changed);
    }

    void countLowerThanTheFile_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < operations().size(); ++i)
            QTest::newRow(operations()[i].name) << i;
    }

    // A header that counts fewer records than the file holds is refused for writing and
    // packing, naming the file and both numbers; nothing changes, and reading shows the counted
    // rows.
    void countLowerThanTheFile() {
        QFETCH(int, index);
        const QString folder = freshFolder(QStringLiteral("count"));
        const QString path = folder + QStringLiteral("/Om.dbf");
        makeFixture(path, 3); // 6 live and 1 deleted records
        QByteArray bytes = readFile(path);
        bytes[4] = 5;
        writeFile(path, bytes);
        try {
            operations()[index].run(path);
            QFAIL("the table was written");
        } catch (const StoreError& error) {
            for (const QString& part : {path, QStringLiteral("7"), QStringLiteral("5")})
                QVERIFY2(error.message().contains(part), qPrintable(error.message()));
        }
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(listedRows(path).size(), 4); // the five counted records, one of them deleted
        QCOMPARE(folderFiles(path), QStringList{QStringLiteral("Om.dbf")});
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--reader")
        return readerMain(QString::fromLocal8Bit(argv[2]));
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crashsafety.moc"
