/*
 * Runs the backup, verify and restore commands of norvix-cli on temporary folders and compares
 * complete snapshots of those folders from before and after. Every test starts from the empty data
 * folder and the unused archive path that init prepares, fills the folder, and checks exit code,
 * messages and files. The codes expected are 0 for success, 1 for an operation that failed and 2
 * for a wrong command line. Failures must also leave the data folder as it was.
 */
#include "CliRunner.h"

#include "../backup/BackupFixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace backuptest;

class TestCliBackup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void backupVerifyRestore();
    void damagedArchive_data();
    void damagedArchive();
    void backupWithoutData();
    void restoreOfMissingArchive();
    void runsAtTheSameTime();
    void restoreWithoutPersonTableNeedsForce();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
    void usage_data();
    void usage();

private:
    // Owns the folder that the two paths below lie in; replacing it deletes the previous one with
    // its content.
    std::unique_ptr<QTemporaryDir> dir_;
    QString data_;
    QString archive_;
};

// Qt Test calls this before each test function and each data row, so no row sees files of another.
// archive_ is only a path here: no file exists there until a backup writes it.
void TestCliBackup::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    data_ = dir_->filePath("Data");
    archive_ = dir_->filePath("Norvix.nvx");
    QVERIFY(QDir().mkpath(data_));
}

void TestCliBackup::backupVerifyRestore() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    writeFile(data_ + "/Om.mdx", "index");
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    // Larger than several of the blocks that are deflated apart.
    QByteArray acts;
    // The loop ends on the size, not on a count. With about ten bytes an entry, i reaches some
    // 150000, and i * 7919 stays near 1.2 billion, within an int.
    for (int i = 0; acts.size() < 1500000; ++i)
        acts += "ACT " + QByteArray::number(i * 7919 % 100003) + ";";
    writeFile(data_ + "/Acte.txt", acts);
    // Taken before the backup, which must leave the live folder untouched, the index file and the
    // table's header included.
    const QMap<QString, QByteArray> live = snapshot(data_);

    const CliResult backup = runCli({"backup", data_, archive_});
    QVERIFY_CLI(backup, 0);
    QCOMPARE(snapshot(data_), live);

    const CliResult verify = runCli({"verify", archive_});
    QVERIFY_CLI(verify, 0);
    // One line for each entry, name and size, in the order of the names. Norvix.ini has 9 + 8 = 17
    // bytes with its line ends. Om.mdx is missing because indexes are not archived.
    QCOMPARE(verify.outLines(), QStringList({"Acte.txt\t" + QString::number(acts.size()),
                                             "Norvix.ini\t17", "Om.dbf\t46"}));

    const QString other = dir_->filePath("Alt/Data");
    QVERIFY(QDir().mkpath(other));
    // Both files must go: the old table is replaced, and vechi.txt, which the archive does not
    // hold, is removed.
    writeFile(other + "/Om.dbf", "old");
    writeFile(other + "/vechi.txt", "old");
    const CliResult restore = runCli({"restore", archive_, other});
    QVERIFY_CLI(restore, 0);
    QByteArray cleared = indexedTable();
    // Byte 28 of a dBASE header tells whether the table has an MDX index. No index comes back with
    // the restore, so the restored table must have it cleared, or it would refer to a file that is
    // not there.
    cleared[28] = 0;
    QCOMPARE(snapshot(other), (QMap<QString, QByteArray>{{"Acte.txt", acts},
                                                         {"Norvix.ini", "[INDEX]\r\nIDOM=3\r\n"},
                                                         {"Om.dbf", cleared}}));
}

void TestCliBackup::damagedArchive_data() {
    QTest::addColumn<int>("cut"); // bytes kept, or when negative bytes dropped at the end
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("named"); // in the message
    // Only the first 40 bytes are kept, which ends the archive inside Norvix.ini, so no entry is
    // listed as good.
    QTest::newRow("in the first entry") << 40 << QStringList() << "Norvix.ini";
    // Dropping the last three bytes leaves Norvix.ini whole and damages Om.dbf, so one good entry
    // is listed before the error.
    QTest::newRow("in the second entry") << -3 << QStringList({"Norvix.ini\t17"}) << "Om.dbf";
}

void TestCliBackup::damagedArchive() {
    QFETCH(int, cut);
    QFETCH(QStringList, listed);
    QFETCH(QString, named);
    // There is no Acte.txt here, so Norvix.ini is the first entry and Om.dbf the second, as the
    // data rows expect.
    writeFile(data_ + "/Om.dbf", indexedTable());
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    QVERIFY_CLI(runCli({"backup", data_, archive_}), 0);
    const QByteArray whole = readFile(archive_);
    // A cut of 40 keeps 40 bytes; a cut of -3 keeps all but the last 3.
    writeFile(archive_, cut >= 0 ? whole.left(cut) : whole.chopped(-cut));

    const CliResult verify = runCli({"verify", archive_});
    QVERIFY_CLI(verify, 1);
    // Entries found whole before the damage are still printed to standard output, while the error
    // text names the damaged one.
    QCOMPARE(verify.outLines(), listed);
    QVERIFY(verify.errText().contains("deteriorata"));
    QVERIFY2(verify.errText().contains(named), qPrintable(verify.errText()));

    const QMap<QString, QByteArray> before = snapshot(data_);
    const CliResult restore = runCli({"restore", archive_, data_});
    QVERIFY_CLI(restore, 1);
    QVERIFY(restore.errText().startsWith("Restaurare esuata!"));
    // Even when the first entry is whole, as in the second row, none of the archive may reach the
    // folder.
    QCOMPARE(snapshot(data_), before);
}

void TestCliBackup::backupWithoutData() {
    // A person table of zero bytes is all the folder holds; the backup has to fail with a message
    // instead of writing an archive.
    writeFile(data_ + "/Om.dbf", "");
    const CliResult backup = runCli({"backup", data_, archive_});
    QVERIFY_CLI(backup, 1);
    QVERIFY(!backup.err.isEmpty());
    QVERIFY(!QFileInfo::exists(archive_));
}

void TestCliBackup::restoreOfMissingArchive() {
    writeFile(data_ + "/Om.dbf", "table");
    // Nothing was saved to archive_ in this test, so the path leads nowhere.
    const CliResult restore = runCli({"restore", archive_, data_});
    QVERIFY_CLI(restore, 1);
    QVERIFY(restore.errText().contains("nu exista"));
    QCOMPARE(readFile(data_ + "/Om.dbf"), QByteArray("table"));
}

void TestCliBackup::runsAtTheSameTime() {
    // Several administrators' scripts at once, each on its own folder: every save archives its
    // own folder and every restore restores its own archive, round after round.
    constexpr int runs = 4;
    constexpr int rounds = 5;
    // Starts all the programs before waiting for the first, so that they run side by side, and
    // returns one entry for each that failed.
    const auto together = [](const QList<QStringList>& commands) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList& args : commands) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->start(cliPath(), args);
        }
        QStringList failures;
        for (const auto& process : processes) {
            // A failed program adds an entry even when its error output is empty, so the callers'
            // isEmpty check still notices it.
            if (!process->waitForFinished(300000) ||
                process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
                failures << QString::fromUtf8(process->readAllStandardError());
        }
        return failures;
    };
    for (int round = 0; round < rounds; ++round) {
        QList<QStringList> saves;
        QList<QStringList> restores;
        QList<QMap<QString, QByteArray>> folders;
        for (int k = 0; k < runs; ++k) {
            const QString data = dir_->filePath(QStringLiteral("Run%1/Data").arg(k));
            // The folders are used again in each round, so the files of the round before are
            // cleared first.
            QDir(data).removeRecursively();
            QVERIFY(QDir().mkpath(data));
            // Large enough that the runs overlap.
            writeFile(data + "/Acte.txt",
                      QByteArray(1 << 20, char('a' + k)) + QByteArray::number(round));
            // The letter in Acte.txt and the IDOM value tell the runs apart, and the round number
            // at the end of Acte.txt tells the rounds apart: a mix-up of folders or a stale
            // archive shows in the comparison.
            writeFile(data + "/Norvix.ini", "[INDEX]\r\nIDOM=" + QByteArray::number(k) + "\r\n");
            folders << snapshot(data);
            const QString archive = dir_->filePath(QStringLiteral("Run%1.nvx").arg(k));
            // Without this, a save that wrote nothing could pass unnoticed until the restore found
            // the archive of the round before.
            QFile::remove(archive);
            saves << QStringList{"backup", data, archive};
            const QString into = dir_->filePath(QStringLiteral("Run%1/Restored").arg(k));
            QDir(into).removeRecursively();
            // These archives hold no Om.dbf, so --force keeps the check for a missing person table
            // out of this test.
            restores << QStringList{"restore", "--force", archive, into};
        }
        // The restores read the archives that the saves write, so every save must have ended
        // before the first restore starts.
        QStringList failures = together(saves);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        failures = together(restores);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        for (int k = 0; k < runs; ++k)
            QCOMPARE(snapshot(dir_->filePath(QStringLiteral("Run%1/Restored").arg(k))), folders[k]);
    }
}

void TestCliBackup::restoreWithoutPersonTableNeedsForce() {
    const QString saved = dir_->filePath("Saved");
    QVERIFY(QDir().mkpath(saved));
    writeFile(saved + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    // The archive is valid but has no person table, while the folder it is restored to has one
    // that would be lost.
    QVERIFY_CLI(runCli({"backup", saved, archive_}), 0);
    writeFile(data_ + "/Om.dbf", "table");
    const QMap<QString, QByteArray> before = snapshot(data_);

    const CliResult refused = runCli({"restore", archive_, data_});
    QVERIFY_CLI(refused, 1);
    QVERIFY2(refused.errText().contains("--force") && refused.errText().contains("Om.dbf"),
             qPrintable(describe(refused)));
    QCOMPARE(snapshot(data_), before);

    QVERIFY_CLI(runCli({"restore", "--force", archive_, data_}), 0);
    // With --force the folder becomes exactly what was saved, so Om.dbf is gone.
    QCOMPARE(snapshot(data_), snapshot(saved));
}

void TestCliBackup::fullDiskIsNamed_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("room"); // bytes that still fit: the disk fills part-way
    // Three steps with two amounts of room make six rows.
    for (const int room : {0, 100}) {
        const char* when = room == 0 ? "full at once" : "full part-way";
        QTest::addRow("archive, %s", when) << "archive" << room;
        QTest::addRow("staging copy, %s", when) << "staging" << room;
        QTest::addRow("restore, %s", when) << "restore" << room;
    }
}

// A full disk is named as such, and nothing is left half written: no archive, the data folder
// as it was.
void TestCliBackup::fullDiskIsNamed() {
    QFETCH(QString, step);
    QFETCH(int, room);
    // The table has 46 + 4000 bytes, so a restore cannot fit it into 100 bytes of room.
    writeFile(data_ + "/Om.dbf", indexedTable() + QByteArray(4000, 'x'));
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    // Made without the disk limit and outside the full folder, so the restore step has a whole
    // archive to read.
    QVERIFY_CLI(runCli({"backup", data_, archive_}), 0);
    const QString full = dir_->filePath("Plin");
    const QString target = full + "/Data";
    QVERIFY(QDir().mkpath(target));
    writeFile(target + "/Om.dbf", "old table");
    const QMap<QString, QByteArray> before = snapshot(full);

    QProcessEnvironment disk;
    // These variables reach only the started program, so the test itself can still write below the
    // same folder.
    disk.insert("LD_PRELOAD", NORVIX_FULL_DISK_LIBRARY);
    disk.insert("NORVIX_FULL_DISK", full);
    disk.insert("NORVIX_FULL_DISK_ROOM", QString::number(room));
    // The sanitizers' runtime need not come first for this.
    disk.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    // The arguments of the archive step. The staging step keeps them and moves the cache below the
    // full folder as well; the restore step replaces them.
    QStringList args{"backup", data_, full + "/Norvix.nvx"};
    if (step == "staging")
        disk.insert("XDG_CACHE_HOME", full + "/cache");
    else if (step == "restore")
        args = QStringList{"restore", archive_, target};
    const CliResult result = runCli(args, {}, disk);
    QVERIFY_CLI(result, 1);
    QVERIFY2(result.errText().contains("discul este plin"), qPrintable(describe(result)));
    // This is Qt's text for a device that has no error recorded, which would tell the user nothing
    // about the disk.
    QVERIFY2(!result.errText().contains("Unknown error"), qPrintable(describe(result)));
    QMap<QString, QByteArray> after = snapshot(full);
    // The staging step may leave its cache folder behind. In the other steps the key is absent and
    // the removal does nothing.
    after.remove("cache/");
    QCOMPARE(after, before);
    QCOMPARE(snapshot(target), (QMap<QString, QByteArray>{{"Om.dbf", "old table"}}));
}

void TestCliBackup::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("backup alone") << QStringList({"backup"});
    QTest::newRow("backup one") << QStringList({"backup", "Data"});
    QTest::newRow("backup three") << QStringList({"backup", "Data", "a.nvx", "b.nvx"});
    // The number of arguments is right here; the row is refused because an option stands where the
    // folder belongs.
    QTest::newRow("backup option") << QStringList({"backup", "--help", "a.nvx"});
    QTest::newRow("restore one") << QStringList({"restore", "a.nvx"});
    QTest::newRow("verify none") << QStringList({"verify"});
    QTest::newRow("verify two") << QStringList({"verify", "a.nvx", "b.nvx"});
}

void TestCliBackup::usage() {
    QFETCH(QStringList, args);
    const CliResult result = runCli(args);
    QVERIFY_CLI(result, 2);
    // The usage text must be that of the command given, so backup, restore and verify each answer
    // with their own.
    QVERIFY(result.errText().startsWith("usage: norvix-cli " + args.first()));
}

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
