#include "backup/core/Backup.h"

#include "platform/SystemError.h"
#include "store/DbfFile.h"
#include "store/FolderReplacement.h"
#include "store/ProductionIndex.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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
    explicit StagingGuard(QString folder)
        : folder_(std::move(folder)) {}
    ~StagingGuard() {
        delDir(folder_);
        call(after);
    }
    StagingGuard(const StagingGuard&) = delete;
    StagingGuard& operator=(const StagingGuard&) = delete;

    std::function<void()> after;

private:
    QString folder_;
};

// A folder that is ours alone: a real folder, not a link, owned by this user, and made
// owner-only.
bool isPrivateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid())
        return false;
    if ((status.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return false;
    return true;
#else
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
#endif
}

// Copies `from` under its shared lock, so that no writer of the engine changes it meanwhile,
// into a new file created exclusively and owner-only.
bool copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly) || !lockShared(in))
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    constexpr qint64 chunk = 1024 * 1024;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const qint64 got = in.read(buffer.get(), chunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(buffer.get(), got) != got)
            return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}

QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
}

} // namespace

QString stagingRoot() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    // Without application names the cache location is everybody's; keep to a folder of ours.
    if (base == QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        base += QStringLiteral("/Norvix");
    if (!QDir().mkpath(base))
        return {};
    const QString root = base + QStringLiteral("/Temp");
    QDir().mkdir(root, ownerOnly);
    return isPrivateFolder(root) ? root : QString();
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

QString chooseStagingFolder(const QString& root, const FolderDeleter& deleteFolder) {
    if (root.isEmpty() || !QDir().mkpath(root))
        return {};
    const QDir dir(root);
    for (int n = 0; n < stagingFolders; ++n) {
        const QString folder = dir.filePath(QStringLiteral("GMT%1").arg(n));
        const QFileInfo info(folder);
        if ((info.exists() || info.isSymLink()) && !deleteFolder(folder))
            continue;
        // Created here and now, so it cannot be a folder someone else prepared.
        if (dir.mkdir(QStringLiteral("GMT%1").arg(n), ownerOnly))
            return folder;
    }
    return {};
}

QString makeStagingCopy(const QString& source, const QString& root, const Progress& progress,
                        const FolderDeleter& deleteFolder) {
    // A restore of the folder that was cut short is undone (or finished) first, so that no
    // half-replaced folder goes into the archive.
    try {
        store::finishInterruptedReplacement(source);
    } catch (const store::StoreError&) {
        return {};
    }
    const QString staging = chooseStagingFolder(root, deleteFolder);
    if (staging.isEmpty())
        return {};
    const std::optional<QStringList> files = listFiles(source, progress);
    if (!files) {
        delDir(staging);
        return {};
    }
    const QDir target(staging);
    for (const QString& file : *files) {
        const QString copy = target.filePath(QFileInfo(file).fileName());
        // A table that a cut-short write left behind is put back first, so that no torn table
        // goes into the archive.
        try {
            store::DbfFile::finishInterruptedWrite(file);
        } catch (const store::StoreError&) {
            delDir(staging);
            return {};
        }
        // Writable, whatever the original's rights, so that the copy's index flag can be cleared.
        if (!copyFile(file, copy)) {
            delDir(staging);
            return {};
        }
        progress.events();
    }
    return staging;
}

PreviousArchive::PreviousArchive(const QString& path)
    : path_(path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return;
    // A folder of its own beside the archive: the save copies no subfolder, so an archive kept
    // in the data folder never lands in the new one. Same folder, so the move is a rename.
    QTemporaryDir folder(path + QStringLiteral(".vechi-XXXXXX"));
    if (!folder.isValid())
        return;
    const QString aside = QDir(folder.path()).filePath(info.fileName());
    if (!QFile::rename(path, aside))
        return;
    folder.setAutoRemove(false);
    folder_ = folder.path();
    aside_ = aside;
}

PreviousArchive::~PreviousArchive() {
    if (isAside() && QFile::rename(aside_, path_))
        QDir().rmdir(folder_);
}

void PreviousArchive::replaced() {
    if (isAside() && QFile::remove(aside_)) {
        QDir().rmdir(folder_);
        aside_.clear();
    }
}

SaveOutcome saveDataFolder(const QString& dataFolder, const QString& archivePath,
                           const QString& root, const Progress& progress, const SaveSteps& steps) {
    call(steps.preparing);
    const QString staging = makeStagingCopy(dataFolder, root, progress);
    if (steps.prepared)
        steps.prepared(staging);
    if (staging.isEmpty())
        return SaveOutcome::NoStagingCopy;
    StagingGuard guard(staging);

    const std::optional<QStringList> copied = listFiles(staging, progress);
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
    const std::optional<QStringList> files = listFiles(staging, progress);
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
    const QString staging = chooseStagingFolder(root);
    progress.events();
    if (staging.isEmpty() || !QFileInfo(staging).isDir())
        return RestoreOutcome::NoStagingFolder;
    StagingGuard guard(staging);

    call(steps.unpacking);
    bool failed = false;
    try {
        extractArchive(archivePath, staging, progress);
    } catch (const ArchiveError& error) {
        failed = true;
        *failure = error.message();
    }
    call(steps.unpacked);
    if (failed)
        return RestoreOutcome::Failed;

    const std::optional<QStringList> files = listFiles(staging, progress);
    if (!files) {
        *failure = QStringLiteral("arhiva nu contine niciun fisier");
        return RestoreOutcome::Failed;
    }
    return store::replaceFolderFiles(dataFolder, *files, failure) ? RestoreOutcome::Restored
                                                                  : RestoreOutcome::Failed;
}

} // namespace norvix::backup
