/*
 * Turns failed file operations into short Romanian phrases, from an errno number, from Qt's error
 * string or from the file object itself. systemErrorText() holds the wording for errno values;
 * errorText() finds the number behind a Qt string and goes back to it. fileErrorText() starts with
 * Qt's string and falls back on errno, the free space and the kind of failure when that string
 * says nothing.
 */
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace norvix::platform {

namespace {

// The numbers errorText() tries. They match the cases of systemErrorText(); a phrase added there
// also needs its number here, or Qt's text for it passes through untranslated.
constexpr int knownCodes[] = {ENOENT, ENOTDIR, EACCES, EPERM,  EEXIST, ENOSPC,       EDQUOT,
                              EROFS,  EIO,     EISDIR, EMFILE, ENFILE, ENAMETOOLONG, EBUSY};

// The text is compared in English and as translated, because an installed Qt translation changes
// what errorString() returns.
bool isUnknownError(const QString& qtText) {
    return qtText.isEmpty() || qtText == QLatin1String("Unknown error") ||
           qtText == QCoreApplication::translate("QIODevice", "Unknown error");
}

} // namespace

QString systemErrorText(int code) {
    switch (code) {
    case ENOENT:
        return QStringLiteral("fisierul nu exista");
    case ENOTDIR:
        return QStringLiteral("o parte a caii nu este un dosar");
    case EACCES:
    case EPERM:
        return QStringLiteral("accesul este interzis");
    case EEXIST:
        return QStringLiteral("fisierul exista deja");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("discul este plin");
    case EROFS:
        return QStringLiteral("discul este protejat la scriere");
    case EIO:
        return QStringLiteral("eroare de citire sau scriere pe disc");
    case EISDIR:
        return QStringLiteral("este un dosar, nu un fisier");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("sunt deschise prea multe fisiere");
    case ENAMETOOLONG:
        return QStringLiteral("numele fisierului este prea lung");
    case EBUSY:
        return QStringLiteral("fisierul este folosit de alt program");
    default:
        // A number without a phrase is shown as it is: 200 gives "eroarea de sistem 200".
        return QStringLiteral("eroarea de sistem %1").arg(code);
    }
}

// The last test compares `cause` with the wording of systemErrorText(), so it recognises a missing
// file only when the caller passes a cause already put into Romanian.
QString newFileErrorText(const QString& folder, const QString& cause) {
    const QFileInfo info(folder);
    const QString name = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return QStringLiteral("dosarul %1 nu exista").arg(name);
    if (!info.isDir())
        return QStringLiteral("%1 nu este un dosar").arg(name);
    if (!info.isWritable())
        return QStringLiteral("in dosarul %1 nu se poate scrie: %2").arg(name, cause);
    // A folder that stands but takes no new file (one of the system's, such as /proc): the
    // missing file the system speaks of is the new one.
    if (cause == systemErrorText(ENOENT))
        return QStringLiteral("in dosarul %1 nu se pot crea fisiere").arg(name);
    return cause;
}

bool isDiskFull(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    // 262144 bytes. With 100 KB left the disk counts as full, although a small write might still
    // fit.
    constexpr qint64 fullBelow = 256 * 1024;
    // The folder is asked, not the file, so the answer does not depend on the file having been
    // created.
    const QStorageInfo disk(QFileInfo(fileName).absolutePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < fullBelow;
}

QString errorText(const QString& qtText) {
    // Qt gives the text but not the number, so each known number is turned into Qt's text and
    // compared. That keeps the match independent of the language the system words its errors in.
    for (const int code : knownCodes) {
        if (qtText == qt_error_string(code))
            return systemErrorText(code);
    }
    if (isUnknownError(qtText))
        return QStringLiteral("eroare necunoscuta a sistemului");
    // The few texts of Qt's own about a file it will not replace.
    if (qtText.startsWith(QLatin1String("Existing file ")) &&
        qtText.endsWith(QLatin1String(" is not writable")))
        return QStringLiteral("fisierul existent este doar pentru citire");
    if (qtText == QLatin1String("Writing canceled by application"))
        return QStringLiteral("scrierea a fost oprita");
    if (qtText.startsWith(QLatin1String("QSaveFile")) ||
        qtText.startsWith(QLatin1String("Filename refers to a directory")))
        return QStringLiteral("fisierul nu poate fi inlocuit");
    return qtText;
}

QString fileErrorText(const QFileDevice& file) {
    // Saved before anything else, since the calls below may overwrite errno. For the same reason
    // the caller must come here right after the failed operation.
    const int lastError = errno;
    const QString qtText = file.errorString();
    if (!isUnknownError(qtText))
        return errorText(qtText);
    // Qt knew no more than the kind of the failure, or not even that: a disk that fills
    // part-way through a write gives a short write, which Qt passes on as such, and the error
    // comes only with the next write.
    const QFileDevice::FileError kind = file.error();
    // NoError belongs here because a short write may leave no error set. With errno at 0 and 100
    // KB free, isDiskFull() still leads to the full-disk phrase.
    const bool writing = kind == QFileDevice::WriteError || kind == QFileDevice::ResourceError ||
                         kind == QFileDevice::NoError || kind == QFileDevice::UnspecifiedError;
    if (writing && (lastError == ENOSPC || lastError == EDQUOT || isDiskFull(file.fileName())))
        return systemErrorText(ENOSPC);
    switch (kind) {
    case QFileDevice::ReadError:
        return QStringLiteral("eroare la citire");
    case QFileDevice::WriteError:
        return QStringLiteral("eroare la scriere");
    case QFileDevice::ResourceError:
        return QStringLiteral("discul este plin sau sistemul nu mai are resurse");
    case QFileDevice::OpenError:
        return QStringLiteral("fisierul nu poate fi deschis");
    case QFileDevice::PermissionsError:
        return QStringLiteral("accesul este interzis");
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return QStringLiteral("fisierul nu poate fi inlocuit");
    case QFileDevice::RemoveError:
        return QStringLiteral("fisierul nu poate fi sters");
    default:
        return QStringLiteral("eroare necunoscuta a sistemului");
    }
}

} // namespace norvix::platform
