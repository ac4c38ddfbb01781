#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace norvix::platform::folders {

QString programFolder() {
    QString folder = qEnvironmentVariable("NORVIX_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // cleanPath drops a trailing separator everywhere but at the root of a drive.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString dataFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("Data"));
}

} // namespace norvix::platform::folders
