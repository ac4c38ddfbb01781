#include "BackupFixtures.h"
#include "KilledRun.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/FolderReplacement.h"
#include "store/PersonTable.h"

#include <QTemporaryDir>

#include <functional>

using namespace backuptest;
using namespace norvix::backup;
using namespace norvix::store;

namespace {

using Tree = QMap<QString, QByteArray>;

// Every file under the folder by its relative path, subfolders (hidden ones too) as "name/".
Tree deepSnapshot(const QString& folder, const QString& prefix = {}) {
    Tree tree;
    const Tree top = snapshot(folder);
    for (auto it = top.cbegin(); it != top.cend(); ++it) {
        tree.insert(prefix + it.key(), it.value());
        if (it.key().endsWith(QLatin1Char('/'))) {
            const QString sub = folder + QLatin1Char('/') + it.key().chopped(1);
            tree.insert(deepSnapshot(sub, prefix + it.key()));
        }
    }
    return tree;
}

// Makes the folder hold exactly `tree`.
void lay(const QString& folder, const Tree& tree) {
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        if (it.key().endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, it.value());
    }
}

// A person table of `rows` persons of `locality`.
void makeTable(const QString& path, int rows, const QString& locality) {
    DbfFile::create(path, persontable::fields());
    DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
    const auto& f = table.fields();
    QByteArray records;
    for (int i = 0; i < rows; ++i) {
        QByteArray record = table.blankRecord();
        fieldcodec::writeNumber(f[0], i + 1, record.data());
        fieldcodec::writeText(f[1], QStringLiteral("POPESCU ION %1").arg(i), record.data());
        fieldcodec::writeText(f[5], locality, record.data());
        records += record;
    }
    table.appendRecords(records);
}

using Operation = std::function<void()>;

} // namespace

class TestRestoreCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString data_;
    QString root_;
    QString archive_;
    Tree before_;
    Tree after_;

    // What the next start or the next command does first with the folder: the start settles
    // the folder by name, a command by opening a table in it.
    void settle(int at) {
        if (at % 2 == 0)
            finishInterruptedReplacement(data_);
        else
            (void)DbfFile::open(data_ + QStringLiteral("/Om.dbf"), DbfFile::Access::Shared);
    }

    Operation restore() const {
        return [this] {
            QString failure;
            if (restoreDataFolder(archive_, data_, root_, {}, {}, &failure) !=
                RestoreOutcome::Restored)
                qFatal("restore failed: %s", qPrintable(failure));
        };
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        data_ = dir_.filePath(QStringLiteral("Data"));
        root_ = dir_.filePath(QStringLiteral("Temp"));
        archive_ = dir_.filePath(QStringLiteral("Norvix.nvx"));

        const QString saved = dir_.filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(saved));
        makeTable(saved + QStringLiteral("/Om.dbf"), 5, QStringLiteral("CLUJ"));
        writeFile(saved + QStringLiteral("/Norvix.ini"), "[INDEX]\r\nIDOM=5\r\n");
        writeFile(saved + QStringLiteral("/nou.txt"), "only in the archive");
        writeArchive(archive_, *listFiles(saved));

        QVERIFY(QDir().mkpath(data_));
        makeTable(data_ + QStringLiteral("/Om.dbf"), 3, QStringLiteral("IAŞI"));
        writeFile(data_ + QStringLiteral("/Norvix.ini"), "[INDEX]\r\nIDOM=3\r\n");
        writeFile(data_ + QStringLiteral("/vechi.txt"), "only in the folder");
        QVERIFY(QDir().mkpath(data_ + QStringLiteral("/Arhive")));
        writeFile(data_ + QStringLiteral("/Arhive/luni.nvx"), "kept");
        before_ = deepSnapshot(data_);

        restore()();
        after_ = deepSnapshot(data_);
        QCOMPARE(after_.value(QStringLiteral("Om.dbf")), readFile(saved + "/Om.dbf"));
        QCOMPARE(after_.value(QStringLiteral("Arhive/luni.nvx")), QByteArray("kept"));
        QVERIFY(!after_.contains(QStringLiteral("vechi.txt")));
        QCOMPARE(after_.size(), 5); // Arhive/, its archive and the three restored files
    }

    // Killed before any one of its system calls, a restore leaves the data folder as it was or
    // as the restore leaves it, once the next start or command has looked at it; nothing it set
    // aside stays behind. A state cut short in the middle of the switch is then kept for the
    // next test.
    void killAtEverySystemCall() {
        int points = 0;
        int neither = 0;
        int rolledBack = 0;
        int finished = 0;
        for (int at = 1;; ++at) {
            lay(data_, before_);
            const bool done = runKilledAt(restore(), at);
            const Tree torn = deepSnapshot(data_);
            settle(at);
            const Tree seen = deepSnapshot(data_);
            if (seen == before_) {
                ++rolledBack;
            } else if (seen == after_) {
                ++finished;
            } else {
                ++neither;
                qWarning("restore killed at system call %d: neither before nor after", at);
            }
            if (done) {
                QCOMPARE(seen, after_);
                break;
            }
            ++points;
            // Old files set aside, some new ones in place and some not yet.
            if (torn_.isEmpty() && torn.contains(QStringLiteral(".restaurare")) &&
                !torn.contains(QStringLiteral("Om.dbf")) &&
                torn.contains(QStringLiteral("Norvix.ini")))
                torn_ = torn;
        }
        qInfo("restore: %d kill points (%d rolled back, %d finished), %d outcomes neither before "
              "nor after",
              points, rolledBack, finished - 1, neither);
        QCOMPARE(neither, 0);
        QVERIFY(rolledBack > 3);
        QVERIFY(finished > 1);
        QVERIFY(!torn_.isEmpty());
    }

    // Putting the folder back is itself killed at each of its calls: the next look still
    // finds the folder as it was before the restore.
    void settlingSurvivesItsOwnKill() {
        QVERIFY(!torn_.isEmpty());
        int points = 0;
        for (int at = 1;; ++at) {
            lay(data_, torn_);
            const bool done = runKilledAt([this] { finishInterruptedReplacement(data_); }, at);
            settle(at);
            QCOMPARE(deepSnapshot(data_), before_);
            if (done)
                break;
            ++points;
        }
        qInfo("settling a cut-short restore: %d kill points", points);
        QVERIFY(points > 3);
    }

    // While one run replaces the folder's files, no other one settles them, and a second
    // restore of the same folder is refused instead of mixing the two.
    void aRunUnderWayIsLeftAlone() {
        lay(data_, torn_);
        const std::unique_ptr<FolderLock> held = FolderLock::tryTake(data_);
        QVERIFY(held);
        QCOMPARE(finishInterruptedReplacement(data_), InterruptedReplacement::InUse);
        QCOMPARE(deepSnapshot(data_), torn_);
        QString failure;
        QCOMPARE(restoreDataFolder(archive_, data_, root_, {}, {}, &failure),
                 RestoreOutcome::Failed);
        QCOMPARE(deepSnapshot(data_), torn_);
        QVERIFY2(failure.contains(QDir::toNativeSeparators(data_)), qPrintable(failure));
    }

    // A restore into a folder that an earlier one left half done starts from the folder as it
    // was, and ends as a whole restore does.
    void nextRestoreSettlesFirst() {
        lay(data_, torn_);
        restore()();
        QCOMPARE(deepSnapshot(data_), after_);
    }

private:
    Tree torn_;
};

QTEST_GUILESS_MAIN(TestRestoreCrashSafety)
#include "tst_restore_crashsafety.moc"
