/*
 * Checks how the export command of norvix-cli fails: wrong command lines, and disks that fill up
 * while a document is being written. The disk tests first export successfully, take a snapshot of
 * the target folder, repeat the export without enough room and expect the snapshot unchanged. The
 * full disk is played by a preloaded library in one test and is a small disk of its own in the
 * other.
 */
#include "CliRunner.h"
#include "SmallDisk.h"

#include "../backup/BackupFixtures.h"
#include "../export/ExportFixture.h"

#include "export/core/WriterRegistry.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTest>

using backuptest::snapshot;
using namespace norvix::exporting;

class TestCliExport : public QObject {
    Q_OBJECT

private slots:
    void wrongCommandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{"export"};
        // These rows build no table. The exit code 2 has to come from the command line alone,
        // before a register is opened.
        QTest::newRow("no output") << QStringList{"export", "xls", "Data"};
        QTest::newRow("unknown format") << QStringList{"export", "pdf", "Data", "out"};
        QTest::newRow("clipboard") << QStringList{"export", "clipboard", "Data", "out"};
        QTest::newRow("unknown option") << QStringList{"export", "xls", "Data", "out", "--x"};
        QTest::newRow("option without value")
            << QStringList{"export", "xls", "Data", "out", "--filter"};
        // IDOM is a column of the table, but not one of the orders the command accepts.
        QTest::newRow("order outside the register")
            << QStringList{"export", "xls", "Data", "out", "--order", "IDOM"};
    }
    void wrongCommandLines() {
        QFETCH(QStringList, args);
        const CliResult result = runCli(args);
        QVERIFY2(result.exitCode == 2, qPrintable(describe(result)));
        QVERIFY(result.errText().contains(QStringLiteral("usage: norvix-cli export")));
    }

    void fullDiskKeepsTheEarlierFile_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("room"); // bytes that still fit: the disk fills part-way
        for (const char* word :
             {"xls", "xlsx", "txt", "csv", "tab", "html", "rtf", "doc", "dif", "slk"}) {
            // With no room the first write already fails; with 100 bytes the document is begun and
            // then breaks off.
            QTest::addRow("%s, full at once", word) << QString::fromLatin1(word) << 0;
            QTest::addRow("%s, full part-way", word) << QString::fromLatin1(word) << 100;
        }
    }
    // A full disk is named, and the earlier document of that name stays whole, with nothing
    // left beside it; the last bytes of a document, still buffered when it is committed, count.
    void fullDiskKeepsTheEarlierFile() {
        QFETCH(QString, word);
        QFETCH(int, room);
        ExportFixture fixture;
        const QString full = fixture.file(QStringLiteral("Plin"));
        QVERIFY(QDir().mkpath(full));
        // The output name has no extension; the command adds the one of the format. The same
        // arguments serve both runs, so the environment is the only difference between success and
        // failure.
        const QStringList args{"export", word, fixture.folder(), full + "/lista"};
        QVERIFY_CLI(runCli(args), 0);
        // The snapshot maps file names to contents, so it shows a changed document as well as a
        // leftover file beside it.
        const QMap<QString, QByteArray> earlier = snapshot(full);
        QCOMPARE(earlier.size(), 1);

        QProcessEnvironment disk;
        disk.insert("LD_PRELOAD", NORVIX_FULL_DISK_LIBRARY);
        disk.insert("NORVIX_FULL_DISK", full);
        disk.insert("NORVIX_FULL_DISK_ROOM", QString::number(room));
        // The sanitizer runtime expects to be loaded first and would stop the program because of
        // the preloaded library; this option turns that check off. It is appended, so options
        // already set are kept.
        disk.insert("ASAN_OPTIONS",
                    qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        const CliResult result = runCli(args, {}, disk);
        QVERIFY_CLI(result, 1);
        QVERIFY2(result.errText().contains("discul este plin"), qPrintable(describe(result)));
        QCOMPARE(snapshot(full), earlier);
    }

    void realFullDisk_data() {
        QTest::addColumn<QString>("word");
        for (const char* word : {"xls", "xlsx", "txt", "html", "rtf"})
            QTest::newRow(word) << QString::fromLatin1(word);
    }
    // A real disk that fills part-way through the document: named, the earlier document whole,
    // nothing left beside it.
    void realFullDisk() {
        QFETCH(QString, word);
        SmallDisk disk(4 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable("no disk of its own, so the tests' full-disk library stands in for "
                             "it above: " +
                             disk.whyNot()));
        QList<ExportFixture::Person> persons;
        for (int i = 0; i < 300; ++i) {
            // Repeats the three sample persons under the identifiers 1 to 300, which makes the
            // document long enough to outgrow the room left on the disk.
            ExportFixture::Person person = ExportFixture::sample()[i % 3];
            person.id = i + 1;
            persons << person;
        }
        ExportFixture fixture(persons);
        const QStringList args{"export", word, fixture.folder(), disk.path() + "/lista"};
        QVERIFY_CLI(runCli(args), 0);
        const QMap<QString, QByteArray> earlier = snapshot(disk.path());
        QCOMPARE(earlier.size(), 1);
        // More than 12288 bytes are needed, because just 4096 are left free below. A smaller
        // document might fit, and the second run would then succeed.
        QVERIFY(earlier.first().size() > 3 * 4096);

        // Filled up, but for one page: the document's first bytes still go out.
        {
            QFile filler(disk.path() + "/umplutura");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray page(4096, 'x');
            // Each page is flushed at once, so that a full disk ends the loop here instead of
            // leaving the page in the buffer of QFile.
            while (filler.write(page) == page.size() && filler.flush()) {
            }
            filler.close();
            // Gives back one page. The size is read after closing, when nothing is buffered any
            // more.
            QVERIFY(filler.resize(filler.size() - 4096));
        }
        // Taken again, because the filler file now lies beside the earlier document.
        QMap<QString, QByteArray> before = snapshot(disk.path());
        const CliResult result = runCli(args);
        QVERIFY_CLI(result, 1);
        QVERIFY2(result.errText().contains("discul este plin"), qPrintable(describe(result)));
        QCOMPARE(snapshot(disk.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
