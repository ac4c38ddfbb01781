/*
 * Swaps the files of one folder for a new set so that an interruption at any step leaves a state
 * the next caller can settle. New files are first copied into a hidden incoming folder, then a
 * mark listing their names is written; after that the old files move to an aside folder and the
 * new ones move into place. The mark decides what recovery does: without it the leftovers are
 * deleted, with it the replacement is either finished or rolled back, depending on which copies
 * have left the incoming folder. Replacing and recovering work under an exclusive folder lock,
 * while readers take a shared one after any interrupted replacement is settled.
 */
#include "FolderReplacement.h"

#include "DbfTesting.h"
#include "StoreError.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvix::store {

namespace {

// The mark: the names of the new files, one a line, then the end line. Written under a draft
// name and renamed, so that it is whole or absent.
const QString markName = QStringLiteral(".restaurare");
const QString draftName = QStringLiteral(".restaurare.nou");
// A mark that does not close with this line is treated as damaged by readMark().
const QString endLine = QStringLiteral("--sfarsit--");
// The new files until they go into place, and the old ones once they are set aside.
const QString incomingName = QStringLiteral(".restaurare-noi");
const QString asideName = QStringLiteral(".restaurare-vechi");

// Called just before a disk operation, so that a test can act at that exact point; it does nothing
// when no hook is set.
void changing(const char* call) {
    if (testing::systemCallHook)
        testing::systemCallHook(call);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw StoreError(QStringLiteral("nu pot %1 %2: %3")
                         .arg(what, native(path), platform::systemErrorText(error)));
}

// QFileInfo::isFile() follows links, so a link to a regular file has to be ruled out separately.
bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// exists() is false for a link whose target is gone, yet the link still occupies the name; the
// second test catches it.
bool standsAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The files of the folder (no subfolders), the replacement's own mark and the `kept` ones left
// out.
QStringList filesOf(const QString& folder, const QStringList& kept = {}) {
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!isReplacementFile(entry.fileName()) && !kept.contains(entry.fileName()))
            names << entry.fileName();
    }
    return names;
}

// Never over an existing name: whatever stands there is not ours to lose.
void moveFile(const QString& from, const QString& to) {
    // POSIX rename() silently replaces an existing target, so the check has to come first.
    if (standsAt(to))
        fail(QStringLiteral("muta fisierul %1 peste").arg(native(from)), to, EEXIST);
    changing("rename");
#ifdef Q_OS_WIN
    // QFile::rename() reports only success or failure, so a fixed EACCES stands in for the
    // system's error code here, as in makeFolder().
    if (!QFile::rename(from, to))
        fail(QStringLiteral("muta fisierul %1 in").arg(native(from)), to, EACCES);
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("muta fisierul %1 in").arg(native(from)), to, errno);
#endif
}

// On POSIX systems a rename or a new entry is sure to survive a power cut only once the directory
// itself is synced. Callers use this between steps whose order on disk matters. On Windows it does
// nothing.
void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("deschide folderul"), folder, errno);
    changing("sync folder");
    const int result = ::fsync(fd);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0)
        fail(QStringLiteral("scrie folderul"), folder, error);
#else
    Q_UNUSED(folder);
#endif
}

// Fails when the folder already exists, so leftovers must be cleared first; recover() does that
// before a replacement starts. On POSIX systems only the owner gets access.
void makeFolder(const QString& folder) {
    changing("create folder");
#ifdef Q_OS_WIN
    if (!QDir().mkdir(folder))
        fail(QStringLiteral("crea folderul"), folder, EACCES);
#else
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        fail(QStringLiteral("crea folderul"), folder, errno);
#endif
}

// An absent folder counts as success, which lets an interrupted cleanup run again. A link is
// removed itself, without touching what it points at. The outcome is judged by looking at the path
// again, not by the results of the remove calls.
void removeFolder(const QString& folder) {
    if (!standsAt(folder))
        return;
    changing("remove");
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        QDir(folder).removeRecursively();
    else
        QFile::remove(folder);
    if (standsAt(folder))
        fail(QStringLiteral("sterge"), folder, EACCES);
}

void removeFile(const QString& path) {
    if (!standsAt(path))
        return;
    changing("remove");
    QFile file(path);
    if (!file.remove())
        throw StoreError(QStringLiteral("nu pot sterge fisierul %1: %2")
                             .arg(native(path), platform::fileErrorText(file)));
}

// Syncs only what has reached the system, so QFile's own buffer must be flushed before; writeAll
// in writeNewFile() does so after each write.
void syncFile(QFile& file) {
    changing("sync");
#ifdef Q_OS_WIN
    const bool synced = ::_commit(file.handle()) == 0;
#else
    const bool synced = ::fdatasync(file.handle()) == 0;
#endif
    if (!synced)
        fail(QStringLiteral("scrie fisierul"), file.fileName(), errno);
}

// A new file with `bytes`, or with a copy of `from`, synced.
void writeNewFile(const QString& to, const QString& from, const QByteArray& bytes = {}) {
    // The source is opened before the target is created, so an unreadable source leaves no empty
    // target behind.
    QFile in(from);
    if (!from.isEmpty() && !in.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("nu pot citi fisierul %1: %2")
                             .arg(native(from), platform::fileErrorText(in)));
    QFile out(to);
    changing("create");
    // NewOnly makes an existing target an error. Two incoming files with the same base name
    // therefore fail on the second copy instead of one replacing the other.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StoreError(QStringLiteral("nu pot crea fisierul %1: %2")
                             .arg(native(to), platform::fileErrorText(out)));
    const auto writeAll = [&](const char* data, qint64 size) {
        changing("write");
        if (out.write(data, size) != size || !out.flush())
            throw StoreError(QStringLiteral("nu pot scrie fisierul %1: %2")
                                 .arg(native(to), platform::fileErrorText(out)));
    };
    if (from.isEmpty()) {
        writeAll(bytes.constData(), bytes.size());
    } else {
        // Copies through a fixed 1 MiB buffer, whatever the file's size: a 2.5 MiB file takes
        // reads of 1, 1 and 0.5 MiB, then a read of 0 that ends the loop.
        constexpr qint64 chunk = 1024 * 1024;
        std::unique_ptr<char[]> buffer(new char[chunk]);
        for (;;) {
            const qint64 got = in.read(buffer.get(), chunk);
            if (got < 0)
                throw StoreError(QStringLiteral("nu pot citi fisierul %1: %2")
                                     .arg(native(from), platform::fileErrorText(in)));
            if (got == 0)
                break;
            writeAll(buffer.get(), got);
        }
    }
    syncFile(out);
}

// The paths used by one replacement in one folder. `dir` must stay the first member: the others
// are initialised from it, and members are initialised in order of declaration.
struct Places {
    explicit Places(const QString& folder)
        : dir(folder)
        , mark(dir.filePath(markName))
        , draft(dir.filePath(draftName))
        , incoming(dir.filePath(incomingName))
        , aside(dir.filePath(asideName)) {}

    QDir dir;
    QString mark;
    QString draft;
    QString incoming;
    QString aside;

    QString folder() const { return dir.path(); }
    QString inFolder(const QString& name) const { return dir.filePath(name); }
    QString inIncoming(const QString& name) const { return incoming + QLatin1Char('/') + name; }
    QString inAside(const QString& name) const { return aside + QLatin1Char('/') + name; }
};

QStringList readMark(const Places& at) {
    QFile file(at.mark);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("nu pot citi fisierul %1: %2")
                             .arg(native(at.mark), platform::fileErrorText(file)));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A mark naming only a.dbf splits into "a.dbf", the end line and an empty piece after the last
    // newline, hence the minimum of 3. The size test runs first so that takeLast() has something
    // to take; the two calls then strip the empty piece and the end line, leaving the names.
    if (lines.size() < 3 || lines.takeLast() != QString() || lines.takeLast() != endLine)
        throw StoreError(QStringLiteral("fisierul %1 al unei restaurari intrerupte este "
                                        "deteriorat; fisierele de dinainte sunt in %2")
                             .arg(native(at.mark), native(at.aside)));
    return lines;
}

void writeMark(const Places& at, const QStringList& names) {
    // A draft left by an earlier attempt would make writeNewFile() fail. The mark itself must be
    // absent too, since moveFile() refuses an existing target.
    removeFile(at.draft);
    writeNewFile(
        at.draft, {},
        (names.join(QLatin1Char('\n')) + QLatin1Char('\n') + endLine + QLatin1Char('\n')).toUtf8());
    moveFile(at.draft, at.mark);
    syncFolder(at.folder());
}

// A new file stands in place when its copy has left the incoming folder: until then the file of
// that name in the folder is an old one.
bool placed(const Places& at, const QString& name) {
    // The second test keeps a name that is missing from both folders from counting as placed.
    return !standsAt(at.inIncoming(name)) && isFile(at.inFolder(name));
}

// The replacement is complete: the mark goes, then what was set aside.
void finish(const Places& at) {
    // The mark must go, and its removal be synced, before the folders do. After a rollback the new
    // files lie in the incoming folder; if that folder vanished while the mark still stood,
    // placed() would take the restored old files for new ones.
    removeFile(at.mark);
    syncFolder(at.folder());
    removeFolder(at.aside);
    removeFolder(at.incoming);
}

// Every step can be cut short and run again: a new file goes back to the incoming folder
// before an old one of its name comes back, so that the mark's rule stays true.
void rollBack(const Places& at, const QStringList& names) {
    if (!standsAt(at.incoming))
        makeFolder(at.incoming);
    // A name whose copy is still in the incoming folder is skipped, so a second run does not
    // mistake an old file already brought back for a new one.
    for (const QString& name : names) {
        if (placed(at, name))
            moveFile(at.inFolder(name), at.inIncoming(name));
    }
    // The new files' return is synced before any old file comes back, so the disk cannot show an
    // old file in place while its new copy is missing from the incoming folder.
    syncFolder(at.incoming);
    syncFolder(at.folder());
    if (QFileInfo(at.aside).isDir()) {
        // The loop above has freed the names that new files had taken; moveFile() would otherwise
        // refuse to bring the old ones back.
        for (const QString& name : filesOf(at.aside))
            moveFile(at.inAside(name), at.inFolder(name));
        syncFolder(at.folder());
    }
    finish(at);
}

// Brings the folder to a settled state, whatever point an earlier replacement reached. The caller
// must hold the exclusive folder lock, because a replacement still running leaves the same names
// behind.
InterruptedReplacement recover(const Places& at) {
    if (!standsAt(at.mark)) {
        // Cut short before the mark (nothing old was moved) or after its removal (all done).
        removeFile(at.draft);
        removeFolder(at.aside);
        removeFolder(at.incoming);
        return InterruptedReplacement::None;
    }
    const QStringList names = readMark(at);
    // One name not yet placed is enough to roll back. With a.dbf in place and b.dbf still in the
    // incoming folder, a.dbf returns to the incoming folder and the old files come back from the
    // aside folder.
    bool all = true;
    for (const QString& name : names)
        all = all && placed(at, name);
    if (all) {
        finish(at);
        return InterruptedReplacement::Finished;
    }
    rollBack(at, names);
    return InterruptedReplacement::RolledBack;
}

// Holds every file of the folder exclusively, or fails naming the one that someone else holds.
class HeldFiles {
public:
    explicit HeldFiles(const Places& at) {
        for (const QString& name : filesOf(at.folder())) {
            auto file = std::make_unique<QFile>(at.inFolder(name));
            // A file that cannot be opened for reading is passed over and not held.
            if (!file->open(QIODevice::ReadOnly))
                continue;
#ifndef Q_OS_WIN
            // The flock belongs to the open file, not to its name, so it lasts while the file is
            // moved aside and ends when files_ is destroyed.
            if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
                throw StoreError(QStringLiteral("fisierul %1 este folosit de alt program")
                                     .arg(native(file->fileName())));
#endif
            files_.push_back(std::move(file));
        }
    }

private:
    std::vector<std::unique_ptr<QFile>> files_;
};

} // namespace

#ifdef Q_OS_WIN
// Windows keeps no lock on a folder; the open files themselves are what it refuses to move.
enum { LOCK_SH = 1, LOCK_EX = 2, LOCK_NB = 4 };
#endif

// Returns null when flock() refuses the lock, but throws when the folder cannot be opened. On
// Windows it returns an object that locks nothing.
std::unique_ptr<FolderLock> FolderLock::lock(const QString& folder, int operation) {
    std::unique_ptr<FolderLock> lock(new FolderLock);
#ifndef Q_OS_WIN
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, which
    // would keep the lock alive after this object is gone.
    lock->fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock->fd_ < 0)
        fail(QStringLiteral("deschide folderul"), folder, errno);
    int result = 0;
    // A signal can interrupt a blocking flock(); that is no refusal, so the call is repeated.
    do
        result = ::flock(lock->fd_, operation);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return nullptr;
#else
    Q_UNUSED(folder);
    Q_UNUSED(operation);
#endif
    return lock;
}

std::unique_ptr<FolderLock> FolderLock::tryTake(const QString& folder) {
    return lock(folder, LOCK_EX | LOCK_NB);
}

// Waits without a time limit until the other holders let go, unlike the two try variants, which
// return null at once.
std::unique_ptr<FolderLock> FolderLock::take(const QString& folder) {
    return lock(folder, LOCK_EX);
}

// Several readers can hold this together; it conflicts only with the exclusive lock that a
// replacement or a recovery takes.
std::unique_ptr<FolderLock> FolderLock::tryTakeShared(const QString& folder) {
    return lock(folder, LOCK_SH | LOCK_NB);
}

FolderLock::~FolderLock() {
#ifndef Q_OS_WIN
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

// Covers only the two plain files and compares case exactly; filesOf() needs no more, since it
// lists no folders.
bool isReplacementFile(const QString& fileName) {
    return fileName == markName || fileName == draftName;
}

// Covers the two folders as well and ignores case, so ".Restaurare" also counts as reserved.
bool isReplacementName(const QString& fileName) {
    for (const QString& name : {markName, draftName, incomingName, asideName}) {
        if (fileName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ReplacementRunningError::ReplacementRunningError(const QString& folder)
    : TableHeldError(QStringLiteral("In folderul %1 se restaureaza chiar acum o salvare; "
                                    "fisierele lui nu pot fi folosite pana nu se termina.")
                         .arg(native(folder))) {}

namespace {

bool leftBehind(const Places& at) {
    return standsAt(at.mark) || standsAt(at.draft) || standsAt(at.incoming) || standsAt(at.aside);
}

// Tries `take` until it gives a lock or `patience` is over; empty then.
template <typename Take>
std::unique_ptr<FolderLock> patiently(std::chrono::milliseconds patience, const Take& take) {
    // `take` is tried at least once, even with no patience. With 120 ms the tries come at about 0,
    // 50, 100 and 120 ms, because the last sleep is cut to the time that remains.
    const QDeadlineTimer deadline(patience);
    for (;;) {
        std::unique_ptr<FolderLock> lock = take();
        if (lock || deadline.hasExpired())
            return lock;
        QThread::msleep(quint64(std::min<qint64>(50, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

} // namespace

InterruptedReplacement finishInterruptedReplacement(const QString& folder,
                                                    std::chrono::milliseconds patience) {
    const Places at(folder);
    // The usual case, nothing left behind, needs no lock. This look is only a hint: recover()
    // examines the folder again once the lock is held.
    if (!leftBehind(at))
        return InterruptedReplacement::None;
    const std::unique_ptr<FolderLock> lock =
        patiently(patience, [&] { return FolderLock::tryTake(folder); });
    if (!lock)
        throw ReplacementRunningError(folder);
    return recover(at);
}

std::unique_ptr<FolderLock> settledForReading(const QString& folder,
                                              std::chrono::milliseconds patience) {
    // One deadline covers all the waiting: if settling uses 1500 of 2000 ms, the shared lock gets
    // the remaining 500.
    const QDeadlineTimer deadline(patience);
    const Places at(folder);
    for (;;) {
        finishInterruptedReplacement(
            folder, std::chrono::milliseconds{qMax<qint64>(0, deadline.remainingTime())});
        // The folder is looked at again under this lock, since a replacement may have started
        // after the settling step. If traces are found, the lock is released at the end of the
        // pass; kept, it would block the exclusive lock the next pass needs.
        std::unique_ptr<FolderLock> lock =
            patiently(std::chrono::milliseconds{qMax<qint64>(0, deadline.remainingTime())},
                      [&] { return FolderLock::tryTakeShared(folder); });
        if (!lock)
            throw ReplacementRunningError(folder);
        // A replacement that began and was cut short between the two steps is settled again.
        if (!leftBehind(at))
            return lock;
    }
}

// Returns false with the reason in `failure`, which must not be null. Files named in `kept` stay
// where they are, and an incoming file with such a name is refused before anything is changed. The
// lock is tried once, without waiting.
bool replaceFolderFiles(const QString& folder, const QStringList& incoming, QString* failure,
                        const QStringList& kept) {
    if (!QDir().mkpath(folder)) {
        *failure = QStringLiteral("nu pot crea folderul %1").arg(native(folder));
        return false;
    }
    const Places at(folder);
    const std::unique_ptr<FolderLock> lock = FolderLock::tryTake(folder);
    if (!lock) {
        *failure = QStringLiteral("fisierele folderului %1 sunt salvate sau inlocuite chiar acum "
                                  "de alt program")
                       .arg(native(folder));
        return false;
    }
    QStringList names;
    for (const QString& file : incoming) {
        names << QFileInfo(file).fileName();
        if (kept.contains(names.last(), Qt::CaseInsensitive)) {
            *failure = QStringLiteral("fisierul %1 din arhiva ar inlocui chiar arhiva din care se "
                                      "restaureaza")
                           .arg(native(at.inFolder(names.last())));
            return false;
        }
    }
    bool marked = false;
    try {
        // Settles any earlier interrupted replacement first; its leftover folders or mark would
        // make the steps below fail. The files are held only afterwards, because recovery may move
        // them.
        recover(at);
        const HeldFiles held(at);

        // Until the mark is written the folder's own files are untouched.
        makeFolder(at.incoming);
        for (const QString& file : incoming)
            writeNewFile(at.inIncoming(QFileInfo(file).fileName()), file);
        // The copies and their folder reach the disk before the mark does, since the mark promises
        // that every new file is complete.
        syncFolder(at.incoming);
        syncFolder(at.folder());
        writeMark(at, names);
        marked = true;

        makeFolder(at.aside);
        for (const QString& name : filesOf(at.folder(), kept))
            moveFile(at.inFolder(name), at.inAside(name));
        syncFolder(at.aside);
        for (const QString& name : names)
            moveFile(at.inIncoming(name), at.inFolder(name));
        syncFolder(at.folder());
    } catch (const StoreError& error) {
        *failure = error.message();
        try {
            // After the mark, recover() would not do: if only the last sync failed, every file is
            // in place and it would finish the replacement while this call reports failure. Before
            // `marked` is set recover() fits both cases, even when writeMark() failed after its
            // rename, for it then finds the mark and rolls back.
            if (marked)
                rollBack(at, names);
            else
                recover(at);
        } catch (const StoreError& undo) {
            *failure += QStringLiteral("; %1; se reface la urmatoarea pornire").arg(undo.message());
        }
        return false;
    }
    try {
        // A failure here does not change the result. If the mark still stands, recover() finds
        // every name placed and finishes again; if it is gone, recover() deletes the leftover
        // folders.
        finish(at);
    } catch (const StoreError&) {
        // Every new file stands in place: the next look at the folder only tidies up.
    }
    return true;
}

} // namespace norvix::store
