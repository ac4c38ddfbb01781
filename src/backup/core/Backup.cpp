#include "backup/core/Backup.h"

#include "platform/PrivateFolder.h"
#include "platform/SystemError.h"
#include "store/DbfFile.h"
#include "store/FolderReplacement.h"
#include "store/PersonTable.h"
#include "store/ProductionIndex.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace norvix::backup {

namespace {

constexpr int stagingFolders = 100;
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

template <typename F> void call(const F& step) {
    if (step)
        step();
}

// Deletes a staging folder when the job leaves, however it leaves, then runs `after`.
class StagingGuard {
public:
    explicit StagingGuard(StagingFolder& folder)
        : folder_(folder) {}
    ~StagingGuard() {
        folder_.remove();
        call(after);
    }
    StagingGuard(const StagingGuard&) = delete;
    StagingGuard& operator=(const StagingGuard&) = delete;

    std::function<void()> after;

private:
    StagingFolder& folder_;
};

#ifdef Q_OS_UNIX
bool lockFile(QFile& file) {
    int result = 0;
    do
        result = ::flock(file.handle(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
#else
bool lockFile(QFile&) {
    return true;
}
#endif

// Whether a save or restore holds the staging folder now. On Windows the open lock file cannot
// be deleted, which keeps the folder as well.
bool isHeld(const QString& folder) {
    QFile lock(QDir(folder).filePath(stagingLockName));
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    return !lockFile(lock);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Copies `from` under its shared lock, so that no writer of the engine changes it meanwhile,
// into a new file created exclusively and owner-only. Empty, or what went wrong.
QString copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("nu pot deschide fisierul %1: %2")
            .arg(native(from), platform::fileErrorText(in));
    if (!lockShared(in))
        return QStringLiteral("fisierul %1 este folosit de alt program").arg(native(from));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return QStringLiteral("nu pot crea fisierul %1: %2")
            .arg(native(to), platform::fileErrorText(out));
    const auto unwritten = [&] {
        return QStringLiteral("nu pot scrie fisierul %1: %2")
            .arg(native(to), platform::fileErrorText(out));
    };
    constexpr qint64 chunk = 1024 * 1024;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const qint64 got = in.read(buffer.get(), chunk);
        if (got < 0)
            return QStringLiteral("nu pot citi fisierul %1: %2")
                .arg(native(from), platform::fileErrorText(in));
        if (got == 0)
            break;
        if (out.write(buffer.get(), got) != got)
            return unwritten();
    }
    if (!out.flush())
        return unwritten();
    out.close();
    return out.error() == QFileDevice::NoError ? QString() : unwritten();
}

QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
}

} // namespace

QString stagingRoot() {
    return platform::folders::privateTemporaryFolder();
}

bool delDir(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(folder);
    else if (info.exists())
        QDir(folder).removeRecursively();
    const QFileInfo after(folder);
    return !after.exists() && !after.isSymLink();
}

void golesteDir(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : filesOf(folder))
        QFile::remove(dir.filePath(name));
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : root_(std::move(other.root_))
    , path_(std::exchange(other.path_, QString()))
    , lock_(std::move(other.lock_)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        remove();
        root_ = std::move(other.root_);
        path_ = std::exchange(other.path_, QString());
        lock_ = std::move(other.lock_);
    }
    return *this;
}

StagingFolder::~StagingFolder() {
    remove();
}

bool StagingFolder::remove() {
    if (path_.isEmpty())
        return true;
    // In turn with the runs choosing a folder, which would otherwise see it unheld and half
    // deleted.
    std::unique_ptr<store::FolderLock> choosing;
    try {
        choosing = store::FolderLock::take(root_);
    } catch (const store::StoreError&) {
    }
    lock_.reset();
    const bool removed = delDir(path_);
    path_.clear();
    return removed;
}

StagingFolder chooseStagingFolder(const QString& root, const FolderDeleter& deleteFolder) {
    if (root.isEmpty() || !QDir().mkpath(root))
        return {};
    // One run at a time chooses, and a chosen folder is held before the next run looks.
    std::unique_ptr<store::FolderLock> choosing;
    try {
        choosing = store::FolderLock::take(root);
    } catch (const store::StoreError&) {
        return {};
    }
    const QDir dir(root);
    for (int n = 0; n < stagingFolders; ++n) {
        const QString name = QStringLiteral("GMT%1").arg(n);
        const QString folder = dir.filePath(name);
        const QFileInfo info(folder);
        if (info.exists() || info.isSymLink()) {
            if ((info.isDir() && !info.isSymLink() && isHeld(folder)) || !deleteFolder(folder))
                continue;
        }
        // Created here and now, so it cannot be a folder someone else prepared.
        if (!dir.mkdir(name, ownerOnly))
            continue;
        auto lock = std::make_unique<QFile>(QDir(folder).filePath(stagingLockName));
        if (!lock->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                        QFile::ReadOwner | QFile::WriteOwner) ||
            !lockFile(*lock)) {
            delDir(folder);
            return {};
        }
        StagingFolder chosen;
        chosen.root_ = root;
        chosen.path_ = folder;
        chosen.lock_ = std::move(lock);
        return chosen;
    }
    return {};
}

StagingFolder makeStagingCopy(const QString& source, const QString& root, const Progress& progress,
                              const FolderDeleter& deleteFolder, QString* failure,
                              const QStringList& leftOut,
                              const std::function<void(const QString&)>& skipping) {
    QString reason;
    if (failure == nullptr)
        failure = &reason;
    // A restore of the folder that was cut short is undone (or finished) first, and none starts
    // while the files are copied, so that no half-replaced folder goes into the archive.
    std::unique_ptr<store::FolderLock> reading;
    try {
        reading = store::settledForReading(source);
    } catch (const store::StoreError& error) {
        *failure = error.message();
        return {};
    }
    StagingFolder staging = chooseStagingFolder(root, deleteFolder);
    if (staging.isEmpty()) {
        *failure = QStringLiteral("niciun folder de lucru GMT0 - GMT99 din %1 nu este liber")
                       .arg(native(root));
        return {};
    }
    QStringList skipped;
    const std::optional<QStringList> files = listFiles(source, progress, &skipped);
    if (skipping) {
        for (const QString& name : std::as_const(skipped))
            skipping(name);
    }
    if (!files) {
        *failure = QStringLiteral("nu are fisiere cu date, sau un fisier nu poate fi deschis ori "
                                  "nu poate fi arhivat sub numele lui");
        return {};
    }
    const QDir target(staging.path());
    for (const QString& file : *files) {
        if (leftOut.contains(QFileInfo(file).fileName()))
            continue;
        const QString copy = target.filePath(QFileInfo(file).fileName());
        // A table that a cut-short write left behind is put back first, so that no torn table
        // goes into the archive.
        try {
            store::DbfFile::finishInterruptedWrite(file);
        } catch (const store::StoreError& error) {
            *failure = error.message();
            return {};
        }
        // A table is copied under its read lock, so that no statement of another program is
        // half in the copy; the lock is held only while the copy reads.
        std::optional<store::DbfFile> table;
        std::optional<store::DbfFile::ReadPass> reading;
        if (QFileInfo(file).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) {
            try {
                table.emplace(store::DbfFile::open(file, store::DbfFile::Access::Shared));
                reading.emplace(*table);
            } catch (const store::TableHeldError& held) {
                *failure = held.message();
                return {};
            } catch (const store::StoreError&) {
                // No table that the engine reads: saved as any other file.
            }
        }
        // Writable, whatever the original's rights, so that the copy's index flag can be cleared.
        *failure = copyFile(file, copy);
        if (!failure->isEmpty())
            return {};
        progress.events();
    }
    return staging;
}

bool canReplaceArchive(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return false;
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFileInfo(info.absolutePath()).isWritable();
}

SaveOutcome saveDataFolder(const QString& dataFolder, const QString& archivePath,
                           const QString& root, const Progress& progress, const SaveSteps& steps,
                           QString* failure) {
    call(steps.preparing);
    QStringList leftOut;
    const QFileInfo archive(archivePath);
    if (QFileInfo(archive.absolutePath()).canonicalFilePath() ==
        QFileInfo(dataFolder).canonicalFilePath())
        leftOut << archive.fileName();
    StagingFolder staging =
        makeStagingCopy(dataFolder, root, progress, delDir, failure, leftOut, steps.skipping);
    if (steps.prepared)
        steps.prepared(staging.path());
    if (staging.isEmpty())
        return SaveOutcome::NoStagingCopy;
    StagingGuard guard(staging);

    const std::optional<QStringList> copied = listFiles(staging.path(), progress);
    if (!copied)
        return SaveOutcome::NothingListed;
    for (const QString& file : *copied) {
        if (QFileInfo(file).suffix().toUpper() == QLatin1String("DBF")) {
            store::dropProductionIndex(file);
            progress.events();
        }
    }

    call(steps.compressing);
    guard.after = steps.finished;
    // The archive lists the copy again: the index files are gone from it now.
    const std::optional<QStringList> files = listFiles(staging.path(), progress);
    if (!files)
        return SaveOutcome::NothingListed;
    writeArchive(archivePath, *files, progress);
    return SaveOutcome::Saved;
}

RestoreOutcome restoreDataFolder(const QString& archivePath, const QString& dataFolder,
                                 const QString& root, const Progress& progress,
                                 const RestoreSteps& steps, QString* failure) {
    QString reason;
    if (failure == nullptr)
        failure = &reason;
    if (!QFileInfo::exists(archivePath))
        return RestoreOutcome::ArchiveMissing;
    // A restore that an earlier run left half done is settled before anything else.
    if (QFileInfo(dataFolder).isDir()) {
        try {
            store::finishInterruptedReplacement(dataFolder);
        } catch (const store::StoreError& error) {
            *failure = error.message();
            return RestoreOutcome::Failed;
        }
    }
    StagingFolder staging = chooseStagingFolder(root);
    progress.events();
    if (staging.isEmpty() || !QFileInfo(staging.path()).isDir())
        return RestoreOutcome::NoStagingFolder;
    StagingGuard guard(staging);

    call(steps.unpacking);
    bool failed = false;
    try {
        extractArchive(archivePath, staging.path(), progress);
    } catch (const ArchiveError& error) {
        failed = true;
        *failure = error.message();
    }
    call(steps.unpacked);
    if (failed)
        return RestoreOutcome::Failed;

    const std::optional<QStringList> files = listFiles(staging.path(), progress);
    if (!files) {
        *failure = QStringLiteral("arhiva nu contine niciun fisier");
        return RestoreOutcome::Failed;
    }
    const bool holdsTable = std::any_of(files->cbegin(), files->cend(), [](const QString& file) {
        return nameForm(QFileInfo(file).fileName()) == nameForm(store::persontable::fileName);
    });
    if (!holdsTable && steps.withoutPersonTable && !steps.withoutPersonTable())
        return RestoreOutcome::Declined;
    // An archive kept in the data folder itself stays there: it is the clerk's backup.
    QStringList kept;
    const QFileInfo archive(archivePath);
    if (QFileInfo(archive.absolutePath()).canonicalFilePath() ==
        QFileInfo(dataFolder).canonicalFilePath())
        kept << archive.fileName();
    return store::replaceFolderFiles(dataFolder, *files, failure, kept) ? RestoreOutcome::Restored
                                                                        : RestoreOutcome::Failed;
}

} // namespace norvix::backup
