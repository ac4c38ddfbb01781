/*
 * Starts the norvix-bench executable as a child process and judges it from outside: by its exit
 * code, its tab-separated output lines, its error text and the files left in the folder it was
 * given. Each run goes through runBench, with temporary folders that the test fills beforehand and
 * lists again afterwards. Successful runs must exit with 0, refused ones with 2 and without a line
 * of output.
 */
#include "FileContent.h"
#include "RegisterGenerator.h"
#include "store/DbfFile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults describe a run that did not end normally: -1 matches neither 0 nor 2, the codes the
// tests expect, so such a run fails their first check.
struct BenchRun {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

BenchRun runBench(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(NORVIX_BINARY_DIR "/norvix-bench"), args);
    BenchRun run;
    // One condition covers a program that could not be started, one still running after 300000 ms
    // (five minutes) and one that crashed. In these cases the output is dropped and the defaults
    // are returned.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        // The second wait reaps the killed child, so that the QProcess is not destroyed while its
        // program still runs.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    // Skipping empty parts drops the piece after the final line end, so callers may take the first
    // field of each line without checking. It also means that blank lines in the output go
    // unnoticed.
    run.lines = QString::fromUtf8(process.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// norvix-bench on a small register: its lines, and the folder it is given.
class TestBenchRun : public QObject {
    Q_OBJECT

private slots:
    void linesAndOwnFilesOnly() {
        QTemporaryDir dir;
        // A file the bench did not make, to show that its cleaning up takes only its own.
        writeFile(dir.filePath(QStringLiteral("notes.txt")), "kept");
        const BenchRun run =
            runBench({QStringLiteral("--persons"), QStringLiteral("300"), QStringLiteral("--runs"),
                      QStringLiteral("1"), QStringLiteral("--folder"), dir.path(),
                      QStringLiteral("--only"), QStringLiteral("open_listing,pack")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList names;
        for (const QString& line : run.lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // The split of a non-empty line has at least one field, so fields[0] exists. The
            // peak_memory line carries five fields, the others four.
            QVERIFY2(fields.size() == (fields[0] == QLatin1String("peak_memory") ? 5 : 4),
                     qPrintable(line));
            names << fields[0];
        }
        // The order counts too. file_copy and peak_memory are reported although --only did not ask
        // for them.
        QCOMPARE(names, (QStringList{QStringLiteral("open_listing"), QStringLiteral("pack"),
                                     QStringLiteral("file_copy"), QStringLiteral("peak_memory")}));
        // What the bench wrote is gone; what was there before stays.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("notes.txt")});
    }

    // A given table is measured on a copy: the pack and the insert leave it as it was, and
    // rows it holds marked deleted count on neither side (the bench fails when the two
    // engines disagree).
    void givenTableIsMeasuredOnACopy() {
        QTemporaryDir source;
        const QString table = norvix::bench::writePersonTable(source.path(), 400, 5);
        {
            using norvix::store::DbfFile;
            // The inner scope ends this exclusive opening before the table's bytes are read and
            // before the bench opens it. Of the 400 records the first, one inside and the last are
            // marked.
            DbfFile file = DbfFile::open(table, DbfFile::Access::Exclusive);
            for (std::uint32_t record : {0u, 7u, 399u})
                file.markDeleted(record);
        }
        // Taken after the marking, so the three deletion marks are part of what must survive.
        const QByteArray before = readFile(table);
        QTemporaryDir work;
        const BenchRun run = runBench(
            {QStringLiteral("--table"), table, QStringLiteral("--runs"), QStringLiteral("1"),
             QStringLiteral("--folder"), work.path(), QStringLiteral("--only"),
             QStringLiteral("open_listing,name_keystroke,pack,insert_reopen")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Four operations were asked for, so more than four lines means that each can have its
        // line and something beyond them was reported as well.
        QVERIFY2(run.lines.size() > 4, qPrintable(run.lines.join(QLatin1Char('\n'))));
        QCOMPARE(readFile(table), before);
        QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Each row holds a wrong command line and the word that the error text must contain, so that
    // the user learns which argument was refused.
    void wrongCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        // The unknown name stands behind a valid one: checking only the start of the list would
        // not find it.
        QTest::newRow("unknown operation")
            << QStringList{QStringLiteral("--only"), QStringLiteral("open_listing,sort")}
            << QStringLiteral("sort");
        QTest::newRow("no count") << QStringList{QStringLiteral("--persons"), QStringLiteral("0")}
                                  << QStringLiteral("--persons");
        // Each option is valid alone; together they are refused, and the message has to name
        // --persons.
        QTest::newRow("table and persons")
            << QStringList{QStringLiteral("--table"), QStringLiteral(NORVIX_BINARY_DIR "/x.dbf"),
                           QStringLiteral("--persons"), QStringLiteral("5")}
            << QStringLiteral("--persons");
        QTest::newRow("no such table")
            << QStringList{QStringLiteral("--table"), QStringLiteral("no-such-table.dbf")}
            << QStringLiteral("no-such-table.dbf");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--rows"), QStringLiteral("5")}
            << QStringLiteral("--rows");
    }

    // Refused before anything is written.
    void wrongCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        QTemporaryDir dir;
        // The folder is added to every row's arguments, which gives the last check a place where
        // files would show up if the bench wrote before refusing.
        const BenchRun run = runBench(args + QStringList{QStringLiteral("--folder"), dir.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QLatin1String("usage: norvix-bench")), qPrintable(run.err));
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QVERIFY(run.lines.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A folder with a person table may be a real data folder: its table is never replaced.
    void folderWithPersonTableIsRefused_data() {
        QTest::addColumn<QString>("name");
        // On a case-sensitive file system these are three different names, so the bench has to
        // recognise the table whatever its spelling.
        QTest::newRow("as the program opens it") << QStringLiteral("Om.dbf");
        QTest::newRow("as the program creates it") << QStringLiteral("Om.DBF");
        QTest::newRow("in capitals") << QStringLiteral("OM.DBF");
    }

    void folderWithPersonTableIsRefused() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString table = dir.filePath(name);
        // The content is plain text and no valid table, so the refusal cannot depend on the table
        // being readable.
        writeFile(table, "the register's persons");
        const BenchRun run =
            runBench({QStringLiteral("--persons"), QStringLiteral("10"), QStringLiteral("--runs"),
                      QStringLiteral("1"), QStringLiteral("--folder"), dir.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QLatin1String("person table")), qPrintable(run.err));
        QVERIFY(run.lines.isEmpty());
        QCOMPARE(readFile(table), QByteArray("the register's persons"));
        // Only the table is listed: the refused run added nothing beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
};

// The guiless main sets up a QCoreApplication, so the test needs no display. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBenchRun)
#include "tst_bench_run.moc"
