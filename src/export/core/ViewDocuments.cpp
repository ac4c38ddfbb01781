#include "ViewDocuments.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace norvix::exporting {

namespace {

// The paths that processes hold open, as far as the system shows them: on Linux the open
// files of every process of this user; elsewhere none (Windows refuses to remove a file that
// is open, which keeps it as well).
QSet<QString> filesHeldOpen() {
    QSet<QString> held;
#ifdef Q_OS_LINUX
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString process = processes.next();
        QDirIterator handles(process + QStringLiteral("/fd"), QDir::Files | QDir::System);
        while (handles.hasNext()) {
            const QString target = QFileInfo(handles.next()).symLinkTarget();
            if (!target.isEmpty())
                held.insert(target);
        }
    }
#endif
    return held;
}

} // namespace

bool isViewDocumentName(const QString& fileName) {
    static const QRegularExpression name(QStringLiteral("^ZEP[0-9A-F]+\\.[A-Za-z]+$"));
    return name.match(fileName).hasMatch();
}

QStringList removeViewDocuments(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    QStringList documents;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isViewDocumentName(entry))
            documents << entry;
    if (documents.isEmpty())
        return {};
    const QSet<QString> held = filesHeldOpen();
    QStringList kept;
    for (const QString& document : std::as_const(documents)) {
        const QString path = dir.absoluteFilePath(document);
        const bool lockedByOffice =
            QFileInfo::exists(dir.absoluteFilePath(QStringLiteral(".~lock.%1#").arg(document)));
        if (lockedByOffice || held.contains(QFileInfo(path).canonicalFilePath()) ||
            !QFile::remove(path))
            kept << document;
    }
    return kept;
}

} // namespace norvix::exporting
