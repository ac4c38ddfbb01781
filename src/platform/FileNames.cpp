/*
 * Finds files regardless of letter case: an exact match is returned without listing the folder,
 * otherwise its entries are compared.
 */
#include "FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace norvix::platform::files {

QString resolveIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                 QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // The first match in the listing wins. Folders in the path get no such search.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return path;
}

bool existsIgnoringCase(const QString& path) {
    return QFileInfo::exists(resolveIgnoringCase(path));
}

} // namespace norvix::platform::files
