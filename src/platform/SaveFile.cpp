/*
 * Replaces a document so that its name holds either the old content or the complete new one.
 * ReplacingFile::open() checks the target, clears leftovers and has HeldTemporary create a locked
 * file in the same folder; the caller writes through file(), and commit() flushes, checks the
 * target again and renames. The lock from holdInUse() is what separates a live temporary from a
 * leftover, so the file must stay open while it is being written. Failures come back as false with
 * a text, and an uncommitted temporary goes with its object.
 */
#include "platform/SaveFile.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvix::platform {

namespace {

// isLeftoverName() spells this prefix out again in its pattern; the two must change together, or
// leftovers are no longer recognised.
const QString leftoverPrefix = QStringLiteral(".norvix-");

#ifdef Q_OS_WIN
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
#endif

QString randomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    // sizeof counts the closing zero, 63 in all, and bounded() excludes its limit: 62 gives
    // indexes 0 to 61, the last being the digit 9.
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

#ifndef Q_OS_WIN
// A rename is an entry in the folder, so the folder needs its own sync to survive a power loss.
// Failures are passed over, as the file is already in place by then.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

bool commitWhole(QSaveFile& file) {
    // Not committed, the new file is discarded when the object goes; the error of the flush
    // stays the file's error.
    if (!file.flush())
        return false;
    return file.commit();
}

bool isLeftoverName(const QString& fileName) {
    // For example, .norvix-a1B2c3.pdf matches, while .norvix-a1B2c3d does not: after six
    // characters only a dot or the end may follow.
    static const QRegularExpression pattern(QStringLiteral("^\\.norvix-[A-Za-z0-9]{6}(\\..*)?$"));
    return pattern.match(fileName).hasMatch();
}

bool holdInUse(QFileDevice& file) {
#ifdef Q_OS_WIN
    // An open file cannot be deleted there: being open is the mark.
    Q_UNUSED(file);
    return true;
#else
    // The lock belongs to this opening of the file, so a second opening is refused even within the
    // same process. LOCK_NB makes that refusal immediate; only a call interrupted by a signal is
    // repeated.
    int result = 0;
    do
        result = ::flock(file.handle(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

void removeLeftovers(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {leftoverPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // The wildcard is wider than the naming rule, so names are checked again. A link is
        // skipped because opening it would lock the file it points to.
        if (entry.isSymLink() || !isLeftoverName(entry.fileName()))
            continue;
        QFile leftover(entry.filePath());
        if (!leftover.open(QIODevice::ReadOnly) || !holdInUse(leftover))
            continue; // held: a run at work right now
        // Removed while held, so that no run can take it up meanwhile.
        QFile::remove(entry.filePath());
    }
}

bool HeldTemporary::open(const QString& folder, const QString& extension, bool ownerOnly,
                         QString* failure) {
    remove();
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // Only a taken name or a lost race uses up another attempt; other errors end the search at
    // once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(leftoverPrefix + randomLetters() + suffix);
#ifdef Q_OS_WIN
        Q_UNUSED(ownerOnly);
        file_.setFileName(name);
        if (file_.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            path_ = name;
            return true;
        }
        // The failed open does not tell a taken name from a folder that refuses new files; whether
        // the name exists does.
        if (QFileInfo::exists(name))
            continue;
        *failure = newFileErrorText(folder, fileErrorText(file_));
        return false;
#else
        const int fd =
            ::open(QFile::encodeName(name).constData(),
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *failure = newFileErrorText(folder, systemErrorText(errno));
            return false;
        }
        file_.setFileName(name);
        // file_ takes over the descriptor only when this succeeds, so on failure it is closed by
        // hand.
        if (!file_.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            *failure = fileErrorText(file_);
            QFile::remove(name);
            return false;
        }
        // Another run may take the new file for a leftover before it is held, and remove it:
        // then it is no longer the one at the name, and another name is tried.
        struct stat held {};
        struct stat named {};
        if (!holdInUse(file_) || ::fstat(fd, &held) != 0 ||
            ::lstat(QFile::encodeName(name).constData(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            // Nothing is deleted here: what stands at the name may by now belong to another run.
            file_.close();
            continue;
        }
        path_ = name;
        return true;
#endif
    }
    *failure = systemErrorText(EEXIST);
    return false;
}

// An empty path makes this do nothing, so the destructor cannot delete a file after forget().
void HeldTemporary::remove() {
    if (path_.isEmpty())
        return;
    file_.close();
    QFile::remove(path_);
    path_.clear();
}

void HeldTemporary::forget() {
    file_.close();
    path_.clear();
}

ReplacingFile::ReplacingFile(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()) {}

bool ReplacingFile::refuseTarget() {
    // The link test comes first because isDir() and exists() follow links. A name with nothing at
    // it passes.
    const QFileInfo info(target_);
    if (info.isSymLink()) {
        failure_ = QStringLiteral("in locul lui este o legatura simbolica, prin care nu se scrie");
        return true;
    }
    if (info.isDir()) {
        failure_ = systemErrorText(EISDIR);
        return true;
    }
    if (info.exists() && !info.isWritable()) {
        failure_ = QStringLiteral("fisierul existent este doar pentru citire");
        return true;
    }
    return false;
}

bool ReplacingFile::open() {
    failure_.clear();
    if (refuseTarget())
        return false;
    const QFileInfo info(target_);
    // The temporary shares the target's folder, which keeps the final rename within one file
    // system.
    removeLeftovers(info.absolutePath());
    // Owner-only until it replaces a file, whose rights it then takes.
    return temporary_.open(info.absolutePath(), info.suffix(), info.exists(), &failure_);
}

bool ReplacingFile::commit() {
    failure_.clear();
    QFile& file = temporary_.file();
    if (temporary_.path().isEmpty() || !file.isOpen()) {
        failure_ = QStringLiteral("fisierul nu a fost deschis");
        return false;
    }
    if (!file.flush()) {
        failure_ = fileErrorText(file);
        return false;
    }
    // Looked at again: something may have been put at the name while the document was made.
    if (refuseTarget())
        return false;
    const QString temporary = temporary_.path();
#ifdef Q_OS_WIN
    file.close();
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(native(temporary).utf16()),
                     reinterpret_cast<const wchar_t*>(native(target_).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure_ = QStringLiteral("fisierul nu poate fi inlocuit");
        return false;
    }
#else
    // The mask drops the file type and keeps the rights: 0100640 becomes 0640. With no earlier
    // file, stat() fails and the temporary keeps the rights it was created with.
    struct stat existing {};
    if (::stat(QFile::encodeName(target_).constData(), &existing) == 0 &&
        ::fchmod(file.handle(), existing.st_mode & 07777) != 0) {
        failure_ = systemErrorText(errno);
        return false;
    }
    // Synced before the rename; otherwise a crash could leave the new name in place without its
    // content.
    if (::fsync(file.handle()) != 0) {
        failure_ = systemErrorText(errno);
        return false;
    }
    if (::rename(QFile::encodeName(temporary).constData(),
                 QFile::encodeName(target_).constData()) != 0) {
        failure_ = systemErrorText(errno);
        return false;
    }
    syncFolderOf(target_);
#endif
    temporary_.forget();
    return true;
}

} // namespace norvix::platform
