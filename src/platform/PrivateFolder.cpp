#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvix::platform::folders {

namespace {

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

} // namespace

QString privateTemporaryFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    // Without application names the cache location is everybody's; keep to a folder of ours.
    if (base == QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        base += QStringLiteral("/Norvix");
    if (!QDir().mkpath(base))
        return {};
    const QString root = base + QStringLiteral("/Temp");
    QDir().mkdir(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return isPrivateFolder(root) ? root : QString();
}

} // namespace norvix::platform::folders
