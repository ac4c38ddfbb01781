#include "BackupFixtures.h"
#include "KilledRun.h"
#include "PersonTables.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "platform/SaveFile.h"
#include "store/DbfFile.h"
#include "store/FolderReplacement.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/SelectScan.h"
#include "store/StoreError.h"

#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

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
    QList<norvix::testing::RawPerson> persons;
    for (int i = 0; i < rows; ++i)
        persons.append(norvix::testing::RawPerson(
            norvix::testing::person(i + 1, QStringLiteral("POPESCU ION %1").arg(i), locality)));
    norvix::testing::PersonTable::createdAt(path).addRaw(persons);
}

using Operation = std::function<void()>;

// A restore run in a child process that stops just before its `at`-th rename, holding the
// folder in the middle of the switch, until release(); it then runs to its end.
class PausedRestore {
public:
    PausedRestore(const Operation& restore, int at) {
        if (::pipe(stopped_) != 0 || ::pipe(go_) != 0)
            qFatal("no pipe");
        child_ = fork();
        if (child_ == 0) {
            static int renames = 0;
            static int pauseAt = 0;
            static int stopped = 0;
            static int go = 0;
            pauseAt = at;
            stopped = stopped_[1];
            go = go_[0];
            testing::systemCallHook = [](const char* call) {
                if (std::strcmp(call, "rename") != 0 || ++renames != pauseAt)
                    return;
                char byte = 1;
                if (::write(stopped, &byte, 1) != 1 || ::read(go, &byte, 1) != 1)
                    _exit(4);
            };
            try {
                restore();
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        char byte = 0;
        paused_ = ::read(stopped_[0], &byte, 1) == 1;
    }

    ~PausedRestore() { finish(); }

    bool isPaused() const { return paused_; }

    void release() {
        char byte = 1;
        if (paused_ && ::write(go_[1], &byte, 1) == 1)
            paused_ = false;
    }

    // True when the restore ended well.
    bool finish() {
        release();
        if (child_ <= 0)
            return status_ == 0;
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        for (int fd : {stopped_[0], stopped_[1], go_[0], go_[1]})
            ::close(fd);
        return status_ == 0;
    }

private:
    int stopped_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t child_ = 0;
    bool paused_ = false;
    int status_ = -1;
};

// The files of the folder's top level, as a save takes them.
Tree topFiles(const Tree& tree) {
    Tree files;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (!it.key().contains(QLatin1Char('/')))
            files.insert(it.key(), it.value());
    }
    return files;
}

Tree archived(const QString& archive) {
    QTemporaryDir out;
    extractArchive(archive, out.path());
    return snapshot(out.path());
}

} // namespace

class TestRestoreCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString data_;
    QString root_;
    QString archive_;
    Tree before_;
    Tree after_;

    // The next start or the next command, in turn, run on the folder: each settles it before it
    // looks for the table. A command that then fails (a CREATE TABLE of a table that is back)
    // has still settled it.
    void settle(int at) {
        const QString table = persontable::quotedPath(data_ + QStringLiteral("/Om.dbf"));
        Query query;
        const auto lines = [&query](const QStringList& statement) {
            for (const QString& line : statement)
                query.addLine(line);
        };
        try {
            switch (at % 7) {
            case 0: // the program's start
                finishInterruptedReplacement(data_, std::chrono::seconds{10});
                break;
            case 1: // every command that opens the table itself (check, stats, pack)
                (void)DbfFile::open(data_ + QStringLiteral("/Om.dbf"), DbfFile::Access::Shared);
                break;
            case 2: // sql SELECT and export
                (void)scan::count(
                    statement::parseSelect(
                        {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + table}, true),
                    {}, std::nullopt);
                break;
            case 3: // sql SELECT DISTINCT, the register's listing
                lines({QStringLiteral("SELECT DISTINCT LOCALIT"), QStringLiteral("FROM ") + table});
                query.open();
                break;
            case 4: // sql DELETE that finds no row
                lines({QStringLiteral("DELETE FROM ") + table, QStringLiteral("WHERE IDOM=-1")});
                query.execute();
                break;
            case 5: // sql CREATE TABLE, refused once the table is back
                lines(persontable::createStatement(data_));
                query.execute();
                break;
            default: { // backup
                const QString saved = dir_.filePath(QStringLiteral("settle.nvx"));
                if (saveDataFolder(data_, saved, root_) != SaveOutcome::Saved)
                    qFatal("save failed");
                QFile::remove(saved);
            }
            }
        } catch (const StoreError&) {
        }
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
        QVERIFY_THROWS_EXCEPTION(ReplacementRunningError, finishInterruptedReplacement(data_));
        QCOMPARE(deepSnapshot(data_), torn_);
        QString failure;
        QCOMPARE(restoreDataFolder(archive_, data_, root_, {}, {}, &failure),
                 RestoreOutcome::Failed);
        QCOMPARE(deepSnapshot(data_), torn_);
        QVERIFY2(failure.contains(QDir::toNativeSeparators(data_)), qPrintable(failure));
    }

    // A restore under way holds the folder: a save is refused with a message that says so
    // (never an archive of a half switched folder), a table is held until it ends, and the
    // start waits for it and then finds the restored folder.
    void aRestoreUnderWayIsWaitedFor() {
        lay(data_, before_);
        PausedRestore running(restore(), 4); // the mark and two old files moved aside
        QVERIFY(running.isPaused());
        QVERIFY(!QFileInfo::exists(data_ + QStringLiteral("/Om.dbf")));

        QString failure;
        const QString saved = dir_.filePath(QStringLiteral("during.nvx"));
        QCOMPARE(saveDataFolder(data_, saved, root_, {}, {}, &failure), SaveOutcome::NoStagingCopy);
        QVERIFY2(failure.contains(QStringLiteral("se restaureaza")), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(saved));
        QVERIFY_THROWS_EXCEPTION(TableHeldError, DbfFile::open(data_ + QStringLiteral("/Om.dbf"),
                                                               DbfFile::Access::Shared));

        std::thread later([&running] {
            QThread::msleep(300);
            running.release();
        });
        QCOMPARE(finishInterruptedReplacement(data_, std::chrono::seconds{60}),
                 InterruptedReplacement::None);
        later.join();
        QVERIFY(running.finish());
        QCOMPARE(deepSnapshot(data_), after_);
    }

    // Killed at any of its calls, a save over an earlier archive leaves that archive under its
    // name, or the whole new one; what else it left beside it is a leftover that the next
    // writer there removes.
    void saveKilledKeepsAnArchive() {
        lay(data_, before_);
        const QString folder = dir_.filePath(QStringLiteral("salvari"));
        const QString target = folder + QStringLiteral("/Norvix.nvx");
        const QByteArray earlier = readFile(archive_);
        const Tree expected = topFiles(before_);
        int points = 0;
        int kept = 0;
        for (int at = 1;; ++at) {
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
            writeFile(target, earlier);
            const bool done = runKilledAt(
                [&] {
                    if (saveDataFolder(data_, target, root_) != SaveOutcome::Saved)
                        qFatal("save failed");
                },
                at);
            const QByteArray now = readFile(target);
            if (now == earlier)
                ++kept;
            else
                QCOMPARE(archived(target), expected);
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name != QStringLiteral("Norvix.nvx"))
                    QVERIFY2(norvix::platform::isLeftoverName(name), qPrintable(name));
            }
            norvix::platform::removeLeftovers(folder);
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("Norvix.nvx")});
            QCOMPARE(deepSnapshot(data_), before_);
            if (done)
                break;
            ++points;
        }
        qInfo("save over an archive: %d kill points, %d kept the earlier archive", points, kept);
        QVERIFY(points > 5);
        QCOMPARE(kept, points);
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
