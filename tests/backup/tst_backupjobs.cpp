#include "BackupFixtures.h"
#include "SmallDisk.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "store/DbfFile.h"
#include "store/DbfTesting.h"
#include "store/PersonTable.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace backuptest;
using namespace norvix::backup;

namespace {

// Records what a job shows on the progress bar.
struct BarLog {
    QList<int> tops;
    QList<int> positions;
    Progress progress() {
        Progress p;
        p.setTop = [this](int top) {
            tops << top;
        };
        p.setPosition = [this](int position) {
            positions << position;
        };
        return p;
    }
};

QMap<QString, QByteArray> archiveContents(const QString& archive) {
    QTemporaryDir out;
    extractArchive(archive, out.path());
    return snapshot(out.path());
}

// Deletes the first record in a child process that is killed when the record is written and
// the header not yet: the table is torn and its journal waits beside it.
void tearTable(const QString& path) {
    const pid_t child = fork();
    if (child == 0) {
        static int calls = 0;
        norvix::store::testing::systemCallHook = [](const char*) {
            if (++calls == 6)
                std::raise(SIGKILL);
        };
        norvix::store::DbfFile::open(path, norvix::store::DbfFile::Access::Exclusive)
            .markDeleted(0);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status));
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

} // namespace

Q_DECLARE_METATYPE(SaveOutcome)

class TestBackupJobs : public QObject {
    Q_OBJECT

private slots:
    void init();

    void stagingRootIsPrivate();
    void stagingRootRefusesALink();
    void stagingChoice_data();
    void stagingChoice();
    void stagingCopyLeavesNothingOnFailure();
    void aHeldStagingFolderIsLeftAlone();
    void emptyingKeepsSubfolders();

    void saveDropsIndexOfTheCopyOnly();
    void saveWithoutDataWritesNothing();
    void saveLeavesOutWhatAWriteLeftBehind();
    void saveRespectsWritersLock_data();
    void saveRespectsWritersLock();
    void failedSaveCleansUp();
    void barPositions_data();
    void barPositions();
    void replaceableArchive_data();
    void replaceableArchive();
    void saveTakesRegularFilesOnly();
    void saveOfAReadOnlyFolder();
    void saveLeavesOutItsOwnArchive();
    void saveLeavesOutExportLeftovers();

    void restoreReplacesFiles();
    void restoreOfMissingArchive();
    void restoreWithoutPersonTableAsksFirst_data();
    void restoreWithoutPersonTableAsksFirst();
    void failedCopyPutsPreviousFilesBack();
    void restoreWaitsForNoOneHoldingTheTable();
    void restoreKeepsTheArchiveItReads();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString data_;
    QString root_;
};

void TestBackupJobs::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    data_ = dir_->filePath("Data");
    root_ = dir_->filePath("Temp");
    QVERIFY(QDir().mkpath(data_));
}

void TestBackupJobs::stagingRootIsPrivate() {
    const QString root = stagingRoot();
    QVERIFY(!root.isEmpty());
    QVERIFY(root.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QVERIFY(root.endsWith("/Temp"));
    QCOMPARE(modeOf(root), mode_t(0700));

    // A root that others could write is made owner-only again.
    QVERIFY(chmod(QFile::encodeName(root).constData(), 0777) == 0);
    QCOMPARE(stagingRoot(), root);
    QCOMPARE(modeOf(root), mode_t(0700));

    StagingFolder staging = chooseStagingFolder(root);
    QCOMPARE(staging.path(), root + "/GMT0");
    QCOMPARE(modeOf(staging.path()), mode_t(0700));
    QVERIFY(staging.remove());
    QVERIFY(!QFileInfo::exists(root + "/GMT0"));
}

void TestBackupJobs::stagingRootRefusesALink() {
    const QString root = stagingRoot();
    QVERIFY(delDir(root));
    QVERIFY(QFile::link(dir_->path(), root));
    QCOMPARE(stagingRoot(), QString());
    QVERIFY(QFile::remove(root));
    QCOMPARE(stagingRoot(), root);
}

void TestBackupJobs::stagingChoice_data() {
    QTest::addColumn<QStringList>("taken"); // present and not deletable
    QTest::addColumn<QStringList>("leftovers");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("free") << QStringList() << QStringList() << "GMT0";
    QTest::newRow("GMT0 and GMT1 taken")
        << QStringList({"GMT0", "GMT1"}) << QStringList() << "GMT2";
    QTest::newRow("leftover deleted") << QStringList() << QStringList({"GMT0"}) << "GMT0";
    QTest::newRow("taken and leftover")
        << QStringList({"GMT0"}) << QStringList({"GMT1", "GMT2"}) << "GMT1";
    QStringList all;
    for (int n = 0; n < 100; ++n)
        all << QStringLiteral("GMT%1").arg(n);
    QTest::newRow("all taken") << all << QStringList() << "";
}

void TestBackupJobs::stagingChoice() {
    QFETCH(QStringList, taken);
    QFETCH(QStringList, leftovers);
    QFETCH(QString, chosen);
    QVERIFY(QDir().mkpath(root_));
    for (const QString& name : taken + leftovers) {
        QVERIFY(QDir(root_).mkdir(name));
        writeFile(root_ + "/" + name + "/Om.dbf", "old");
    }
    QStringList asked;
    const FolderDeleter deleter = [&](const QString& folder) {
        asked << QFileInfo(folder).fileName();
        return taken.contains(QFileInfo(folder).fileName()) ? false : delDir(folder);
    };
    const StagingFolder staging = chooseStagingFolder(root_, deleter);
    if (chosen.isEmpty()) {
        QCOMPARE(staging.path(), QString());
        QCOMPARE(asked.size(), 100);
        return;
    }
    QCOMPARE(staging.path(), root_ + "/" + chosen);
    QVERIFY(QFileInfo(staging.path()).isDir());
    QCOMPARE(snapshot(staging.path()), (QMap<QString, QByteArray>{{stagingLockName, {}}}));
}

void TestBackupJobs::stagingCopyLeavesNothingOnFailure() {
    QCOMPARE(makeStagingCopy(data_, root_).path(), QString()); // nothing to copy
    writeFile(data_ + "/Om.dbf", "data");
    writeFile(data_ + "/a:b", "unstorable");
    QCOMPARE(makeStagingCopy(data_, root_).path(), QString());
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));

    QVERIFY(QFile::remove(data_ + "/a:b"));
    const StagingFolder staging = makeStagingCopy(data_, root_);
    QCOMPARE(staging.path(), root_ + "/GMT0");
    QMap<QString, QByteArray> copied = snapshot(staging.path());
    QCOMPARE(copied.take(stagingLockName), QByteArray());
    QCOMPARE(copied, snapshot(data_));
}

// A folder that another run holds is neither chosen nor emptied nor deleted; one that a killed
// run left, its lock file free, is taken back.
void TestBackupJobs::aHeldStagingFolderIsLeftAlone() {
    writeFile(data_ + "/Om.dbf", "table");
    StagingFolder other = chooseStagingFolder(root_);
    QCOMPARE(other.path(), root_ + "/GMT0");
    writeFile(other.path() + "/Om.dbf", "another run's copy");
    QVERIFY(QDir(root_).mkdir("GMT1"));
    writeFile(root_ + "/GMT1/" + stagingLockName, "");
    writeFile(root_ + "/GMT1/Om.dbf", "left by a killed run");
    const QMap<QString, QByteArray> held = snapshot(other.path());

    QString staged;
    SaveSteps steps;
    steps.prepared = [&](const QString& folder) {
        staged = folder;
    };
    const QString archive = dir_->filePath("Norvix.nvx");
    QCOMPARE(saveDataFolder(data_, archive, root_, {}, steps), SaveOutcome::Saved);
    QCOMPARE(staged, root_ + "/GMT1");
    QCOMPARE(archiveContents(archive), (QMap<QString, QByteArray>{{"Om.dbf", "table"}}));
    QCOMPARE(snapshot(other.path()), held);

    const QString restored = dir_->filePath("Alt");
    QCOMPARE(restoreDataFolder(archive, restored, root_), RestoreOutcome::Restored);
    QCOMPARE(snapshot(restored), (QMap<QString, QByteArray>{{"Om.dbf", "table"}}));
    QCOMPARE(snapshot(other.path()), held);
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>{{"GMT0/", {}}}));

    QVERIFY(other.remove());
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));
}

void TestBackupJobs::emptyingKeepsSubfolders() {
    writeFile(data_ + "/Om.dbf", "table");
    writeFile(data_ + "/.hidden", "x");
    QVERIFY(QDir(data_).mkdir("Arhive"));
    writeFile(data_ + "/Arhive/vechi.nvx", "old");
    golesteDir(data_);
    QCOMPARE(snapshot(data_), (QMap<QString, QByteArray>{{"Arhive/", {}}}));
    QCOMPARE(readFile(data_ + "/Arhive/vechi.nvx"), QByteArray("old"));
    QVERIFY(delDir(data_));
    QVERIFY(!QFileInfo::exists(data_));
    QVERIFY(delDir(data_)); // nothing there is success too
}

void TestBackupJobs::saveDropsIndexOfTheCopyOnly() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    writeFile(data_ + "/Om.mdx", "index");
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    writeFile(data_ + "/gol.txt", "");
    QVERIFY(QDir(data_).mkdir("Arhive"));
    writeFile(data_ + "/Arhive/vechi.nvx", "old");
    const QMap<QString, QByteArray> live = snapshot(data_);
    const QString archive = dir_->filePath("Norvix.nvx");

    QString staged;
    SaveSteps steps;
    steps.prepared = [&](const QString& folder) {
        staged = folder;
    };
    QCOMPARE(saveDataFolder(data_, archive, root_, {}, steps), SaveOutcome::Saved);

    QByteArray cleared = indexedTable();
    cleared[28] = 0;
    const QMap<QString, QByteArray> expected{{"Norvix.ini", "[INDEX]\r\nIDOM=3\r\n"},
                                             {"Om.dbf", cleared}};
    QCOMPARE(archiveContents(archive), expected);
    QCOMPARE(snapshot(data_), live);
    QCOMPARE(staged, root_ + "/GMT0");
    QVERIFY(!QFileInfo::exists(staged));
}

void TestBackupJobs::saveLeavesOutWhatAWriteLeftBehind() {
    using norvix::store::DbfFile;
    const QString table = data_ + "/Om.dbf";
    DbfFile::create(table, norvix::store::persontable::fields());
    {
        DbfFile file = DbfFile::open(table, DbfFile::Access::Exclusive);
        file.appendRecord(file.blankRecord());
    }
    const QByteArray whole = readFile(table);
    tearTable(table);
    QVERIFY(readFile(table) != whole);
    QVERIFY(QFileInfo::exists(table + ".jurnal"));
    writeFile(table + ".pack", "the new file of a pack that was cut short");

    const QString archive = dir_->filePath("Norvix.nvx");
    QCOMPARE(saveDataFolder(data_, archive, root_), SaveOutcome::Saved);
    const QMap<QString, QByteArray> expected{{"Om.dbf", whole}};
    QCOMPARE(archiveContents(archive), expected);
    QVERIFY(!QFileInfo::exists(table + ".jurnal"));
    QCOMPARE(readFile(table), whole);
}

void TestBackupJobs::saveWithoutDataWritesNothing() {
    writeFile(data_ + "/Om.dbf", "");
    const QString archive = dir_->filePath("Norvix.nvx");
    int finished = 0;
    SaveSteps steps;
    steps.finished = [&] {
        ++finished;
    };
    QCOMPARE(saveDataFolder(data_, archive, root_, {}, steps), SaveOutcome::NoStagingCopy);
    QVERIFY(!QFileInfo::exists(archive));
    QCOMPARE(finished, 0);
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));
}

void TestBackupJobs::saveRespectsWritersLock_data() {
    QTest::addColumn<int>("lock");
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::newRow("a reader") << LOCK_SH << SaveOutcome::Saved;
    QTest::newRow("a writer") << LOCK_EX << SaveOutcome::NoStagingCopy;
}

void TestBackupJobs::saveRespectsWritersLock() {
    QFETCH(int, lock);
    QFETCH(SaveOutcome, outcome);
    writeFile(data_ + "/Om.dbf", indexedTable());
    QFile held(data_ + "/Om.dbf");
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(flock(held.handle(), lock | LOCK_NB), 0);
    const QString archive = dir_->filePath("Norvix.nvx");
    QCOMPARE(saveDataFolder(data_, archive, root_), outcome);
    QCOMPARE(QFileInfo::exists(archive), outcome == SaveOutcome::Saved);
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));
}

void TestBackupJobs::failedSaveCleansUp() {
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    writeFile(data_ + "/Om.dbf", indexedTable());
    QTemporaryDir target;
    const QString archive = target.filePath("Norvix.nvx");
    QString staged;
    int finished = 0;
    SaveSteps steps;
    steps.prepared = [&](const QString& folder) {
        staged = folder;
    };
    steps.finished = [&] {
        ++finished;
    };
    Progress progress;
    // The copy of the table disappears while the archive is written.
    progress.setPosition = [&](int position) {
        if (position == 0)
            QFile::remove(staged + "/Om.dbf");
    };
    QVERIFY_THROWS_EXCEPTION(ArchiveError, saveDataFolder(data_, archive, root_, progress, steps));
    QCOMPARE(finished, 1);
    QVERIFY(!QFileInfo::exists(staged));
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestBackupJobs::replaceableArchive_data() {
    QTest::addColumn<QString>("standing"); // what stands at the archive's name
    QTest::addColumn<bool>("replaceable");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("an earlier archive") << "file" << true;
    QTest::newRow("a folder") << "folder" << false;
}

void TestBackupJobs::replaceableArchive() {
    QFETCH(QString, standing);
    QFETCH(bool, replaceable);
    const QString archive = dir_->filePath("Norvix.nvx");
    if (standing == "folder")
        QVERIFY(QDir().mkpath(archive + "/inside"));
    else if (standing == "file")
        writeFile(archive, "old");
    QCOMPARE(canReplaceArchive(archive), replaceable);
    // Asking moves nothing: the earlier archive keeps its name until a new one replaces it.
    if (standing == "file")
        QCOMPARE(readFile(archive), QByteArray("old"));
}

void TestBackupJobs::barPositions_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("savePositions");
    QTest::addColumn<QList<int>>("restorePositions");
    QTest::newRow("one") << 1 << QList<int>{0} << QList<int>{1};
    QTest::newRow("three") << 3 << QList<int>{0, 1, 2} << QList<int>{1, 2, 3};
}

void TestBackupJobs::barPositions() {
    QFETCH(int, files);
    QFETCH(QList<int>, savePositions);
    QFETCH(QList<int>, restorePositions);
    for (int i = 0; i < files; ++i)
        writeFile(data_ + QStringLiteral("/f%1").arg(i), "x");
    const QString archive = dir_->filePath("Norvix.nvx");
    BarLog save;
    QCOMPARE(saveDataFolder(data_, archive, root_, save.progress()), SaveOutcome::Saved);
    QCOMPARE(save.tops, QList<int>{files});
    QCOMPARE(save.positions, savePositions);
    BarLog restore;
    QCOMPARE(restoreDataFolder(archive, data_, root_, restore.progress()),
             RestoreOutcome::Restored);
    QCOMPARE(restore.tops, QList<int>{files});
    QCOMPARE(restore.positions, restorePositions);
}

void TestBackupJobs::restoreReplacesFiles() {
    QTemporaryDir saved;
    writeFile(saved.filePath("Om.dbf"), "new table");
    const QString archive = dir_->filePath("Norvix.nvx");
    writeArchive(archive, {saved.filePath("Om.dbf")});

    writeFile(data_ + "/Om.dbf", "old table");
    writeFile(data_ + "/Om.mdx", "old index");
    writeFile(data_ + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    writeFile(data_ + "/.hidden", "stray");
    QVERIFY(QDir(data_).mkdir("Arhive"));
    writeFile(data_ + "/Arhive/vechi.nvx", "old");

    int unpacked = 0;
    RestoreSteps steps;
    steps.unpacked = [&] {
        ++unpacked;
    };
    QCOMPARE(restoreDataFolder(archive, data_, root_, {}, steps), RestoreOutcome::Restored);
    QCOMPARE(unpacked, 1);
    // Without the settings file in the archive the folder has none afterwards.
    QCOMPARE(snapshot(data_),
             (QMap<QString, QByteArray>{{"Arhive/", {}}, {"Om.dbf", "new table"}}));
    QCOMPARE(readFile(data_ + "/Arhive/vechi.nvx"), QByteArray("old"));
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));

    // Into a folder that does not exist yet, as on a new machine.
    const QString fresh = dir_->filePath("Nou/Data");
    QCOMPARE(restoreDataFolder(archive, fresh, root_), RestoreOutcome::Restored);
    QCOMPARE(snapshot(fresh), (QMap<QString, QByteArray>{{"Om.dbf", "new table"}}));
}

void TestBackupJobs::restoreOfMissingArchive() {
    writeFile(data_ + "/Om.dbf", "table");
    QCOMPARE(restoreDataFolder(dir_->filePath("none.nvx"), data_, root_),
             RestoreOutcome::ArchiveMissing);
    QCOMPARE(snapshot(data_), (QMap<QString, QByteArray>{{"Om.dbf", "table"}}));
    QVERIFY(!QFileInfo::exists(root_ + "/GMT0"));
}

void TestBackupJobs::restoreWithoutPersonTableAsksFirst_data() {
    QTest::addColumn<QStringList>("archived");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::newRow("settings only, no") << QStringList{"Norvix.ini"} << false << true;
    QTest::newRow("settings only, yes") << QStringList{"Norvix.ini"} << true << true;
    QTest::newRow("table named in capitals") << QStringList{"OM.DBF"} << false << false;
}

// An archive without the person table would leave an empty register: the restore asks first,
// and a no changes nothing.
void TestBackupJobs::restoreWithoutPersonTableAsksFirst() {
    QFETCH(QStringList, archived);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QTemporaryDir saved;
    QStringList files;
    for (const QString& name : archived) {
        writeFile(saved.filePath(name), "restored " + name.toLatin1());
        files << saved.filePath(name);
    }
    const QString archive = dir_->filePath("Norvix.nvx");
    writeArchive(archive, files);
    writeFile(data_ + "/Om.dbf", "table");
    const QMap<QString, QByteArray> before = snapshot(data_);

    int questions = 0;
    RestoreSteps steps;
    steps.withoutPersonTable = [&] {
        ++questions;
        return answer;
    };
    const RestoreOutcome outcome = restoreDataFolder(archive, data_, root_, {}, steps);
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));
    if (asked && !answer) {
        QCOMPARE(outcome, RestoreOutcome::Declined);
        QCOMPARE(snapshot(data_), before);
    } else {
        QCOMPARE(outcome, RestoreOutcome::Restored);
        QCOMPARE(snapshot(data_).keys(), archived);
    }
}

void TestBackupJobs::failedCopyPutsPreviousFilesBack() {
    QTemporaryDir saved;
    writeFile(saved.filePath("Norvix.ini"), "new settings");
    writeFile(saved.filePath("Om.dbf"), "new table");
    const QString archive = dir_->filePath("Norvix.nvx");
    writeArchive(archive, *listFiles(saved.path()));

    // A folder of the data folder bears the name of the second restored file, so that file
    // cannot be put in place after the first one was.
    writeFile(data_ + "/Norvix.ini", "old settings");
    writeFile(data_ + "/extra.txt", "extra");
    QVERIFY(QDir(data_).mkdir("Om.dbf"));
    writeFile(data_ + "/Om.dbf/inside", "kept");
    const QMap<QString, QByteArray> before = snapshot(data_);

    QString failure;
    QCOMPARE(restoreDataFolder(archive, data_, root_, {}, {}, &failure), RestoreOutcome::Failed);
    QVERIFY2(failure.contains("Om.dbf"), qPrintable(failure));
    QCOMPARE(snapshot(data_), before);
    QCOMPARE(readFile(data_ + "/Om.dbf/inside"), QByteArray("kept"));
    QCOMPARE(snapshot(root_), (QMap<QString, QByteArray>()));
}

void TestBackupJobs::restoreWaitsForNoOneHoldingTheTable() {
    QTemporaryDir saved;
    writeFile(saved.filePath("Om.dbf"), "new table");
    const QString archive = dir_->filePath("Norvix.nvx");
    writeArchive(archive, {saved.filePath("Om.dbf")});
    writeFile(data_ + "/Norvix.ini", "settings");
    writeFile(data_ + "/Om.dbf", "old table");
    const QMap<QString, QByteArray> before = snapshot(data_);

    // Even a reader: the table is in use.
    QFile held(data_ + "/Om.dbf");
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(flock(held.handle(), LOCK_SH | LOCK_NB), 0);
    QString failure;
    QCOMPARE(restoreDataFolder(archive, data_, root_, {}, {}, &failure), RestoreOutcome::Failed);
    QVERIFY2(failure.contains("Om.dbf"), qPrintable(failure));
    QCOMPARE(snapshot(data_), before);

    held.close();
    QCOMPARE(restoreDataFolder(archive, data_, root_), RestoreOutcome::Restored);
    QCOMPARE(snapshot(data_), (QMap<QString, QByteArray>{{"Om.dbf", "new table"}}));
}

// Links are never followed: a link to a file the clerk may not read must not go into an
// archive that anyone can read, and a dangling one must not make every save fail.
void TestBackupJobs::saveTakesRegularFilesOnly() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("secret"), "root only");
    QVERIFY(QFile::link(elsewhere.filePath("secret"), data_ + "/legatura.txt"));
    QVERIFY(QFile::link(elsewhere.filePath("gone"), data_ + "/rupta.txt"));
    QVERIFY(mkfifo(QFile::encodeName(data_ + "/teava").constData(), 0600) == 0);

    const QString archive = dir_->filePath("Norvix.nvx");
    QStringList skipped;
    SaveSteps steps;
    steps.skipping = [&](const QString& name) {
        skipped << name;
    };
    QString failure;
    QCOMPARE(saveDataFolder(data_, archive, root_, {}, steps, &failure), SaveOutcome::Saved);
    QCOMPARE(archiveContents(archive).keys(), QStringList({"Om.dbf"}));
    skipped.sort();
    QCOMPARE(skipped, QStringList({"legatura.txt", "rupta.txt", "teava"}));
    QCOMPARE(readFile(elsewhere.filePath("secret")), QByteArray("root only"));
}

// Saving only reads the folder: a data folder on a disk mounted read-only, or one without the
// right to write, is saved.
void TestBackupJobs::saveOfAReadOnlyFolder() {
    ReadOnlyFolder folder;
    const QString data = folder.path();
    writeFile(data + "/Om.dbf", indexedTable());
    writeFile(data + "/Norvix.ini", "[INDEX]\r\nIDOM=3\r\n");
    const QMap<QString, QByteArray> live = snapshot(data);
    if (const QString why = folder.seal(); !why.isEmpty())
        QSKIP(qPrintable(why));

    const QString archive = dir_->filePath("Norvix.nvx");
    QString failure;
    QCOMPARE(saveDataFolder(data, archive, root_, {}, {}, &failure), SaveOutcome::Saved);
    QCOMPARE(archiveContents(archive).keys(), QStringList({"Norvix.ini", "Om.dbf"}));
    QCOMPARE(snapshot(data), live);
}

// The archive written into the data folder itself is never part of its own copy, and the
// earlier one stays under its name until the new one is complete.
void TestBackupJobs::saveLeavesOutItsOwnArchive() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    const QString archive = data_ + "/Norvix.nvx";
    writeFile(archive, "earlier archive");
    QCOMPARE(saveDataFolder(data_, archive, root_), SaveOutcome::Saved);
    QCOMPARE(archiveContents(archive).keys(), QStringList({"Om.dbf"}));
    QCOMPARE(saveDataFolder(data_, archive, root_), SaveOutcome::Saved);
    QCOMPARE(archiveContents(archive).keys(), QStringList({"Om.dbf"}));
    QCOMPARE(snapshot(data_).keys(), QStringList({"Norvix.nvx", "Om.dbf"}));
}

// What a killed export left beside its document holds part of the register: never archived.
void TestBackupJobs::saveLeavesOutExportLeftovers() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    writeFile(data_ + "/.norvix-a1B2c3.CSV", "half an export");
    writeFile(data_ + "/.norvix-x9Y8z7", "another");
    const QString archive = dir_->filePath("Norvix.nvx");
    QCOMPARE(saveDataFolder(data_, archive, root_), SaveOutcome::Saved);
    QCOMPARE(archiveContents(archive).keys(), QStringList({"Om.dbf"}));
}

// An archive kept in the data folder is the clerk's backup: restoring it leaves it there.
void TestBackupJobs::restoreKeepsTheArchiveItReads() {
    QTemporaryDir saved;
    writeFile(saved.filePath("Om.dbf"), "saved table");
    writeFile(saved.filePath("Norvix.ini"), "saved settings");
    const QString archive = data_ + "/luni.nvx";
    writeArchive(archive, {saved.filePath("Norvix.ini"), saved.filePath("Om.dbf")});
    const QByteArray bytes = readFile(archive);
    writeFile(data_ + "/Om.dbf", "live table");
    writeFile(data_ + "/vechi.txt", "gone after the restore");

    QString failure;
    QCOMPARE(restoreDataFolder(archive, data_, root_, {}, {}, &failure), RestoreOutcome::Restored);
    QCOMPARE(snapshot(data_), (QMap<QString, QByteArray>{{"Norvix.ini", "saved settings"},
                                                         {"Om.dbf", "saved table"},
                                                         {"luni.nvx", bytes}}));
    // Restored again from the same place, through another spelling of the folder's path.
    QCOMPARE(restoreDataFolder(dir_->filePath("Data/../Data/luni.nvx"), data_, root_),
             RestoreOutcome::Restored);
    QCOMPARE(readFile(archive), bytes);

    // An archive that holds a file of the archive's own name would replace it: refused.
    writeFile(saved.filePath("luni.nvx"), "inner");
    const QString nested = data_ + "/luni.nvx";
    writeArchive(dir_->filePath("tmp.nvx"), {saved.filePath("luni.nvx"), saved.filePath("Om.dbf")});
    QVERIFY(QFile::remove(nested));
    QVERIFY(QFile::rename(dir_->filePath("tmp.nvx"), nested));
    const QByteArray nestedBytes = readFile(nested);
    QCOMPARE(restoreDataFolder(nested, data_, root_, {}, {}, &failure), RestoreOutcome::Failed);
    QVERIFY2(failure.contains("luni.nvx"), qPrintable(failure));
    QCOMPARE(readFile(nested), nestedBytes);
    QCOMPARE(readFile(data_ + "/Om.dbf"), QByteArray("saved table"));
}

QTEST_GUILESS_MAIN(TestBackupJobs)
#include "tst_backupjobs.moc"
