/*
 * Detaches a dBase table from its .mdx index in two ordered steps: one header byte is zeroed in
 * place, and only then is the index file looked up in the table's folder and removed. A failed
 * write throws before the deletion, so the index file stays.
 */
#include "store/ProductionIndex.h"

#include "platform/SystemError.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace norvix::store {

namespace {

constexpr qint64 flagOffset = 28;

// False when the file cannot be opened for reading and writing.
bool clearFlag(const QString& tableFile) {
    QFile file(tableFile);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    // Byte 28 exists only from 29 bytes up; a 28-byte file returns true here, so the caller still
    // deletes the index.
    if (file.size() <= flagOffset)
        return true;
    const char zero = 0;
    if (!file.seek(flagOffset) || file.write(&zero, 1) != 1 || !file.flush())
        throw StoreError(
            QStringLiteral("Eroare la scrierea fisierului %1: %2")
                .arg(QDir::toNativeSeparators(tableFile), platform::fileErrorText(file)));
    file.close();
    // close() returns nothing, so a failure in it shows only through error().
    if (file.error() != QFileDevice::NoError)
        throw StoreError(
            QStringLiteral("Eroare la inchiderea fisierului %1: %2")
                .arg(QDir::toNativeSeparators(tableFile), platform::fileErrorText(file)));
    return true;
}

} // namespace

void deleteProductionIndexFile(const QString& tableFile) {
    const QFileInfo table(tableFile);
    // The index shares everything but the last four characters, ".dbf" in whatever case.
    const QString indexName =
        table.fileName().chopped(qMin<qsizetype>(4, table.fileName().size())) +
        QStringLiteral(".mdx");
    const QDir folder = table.absoluteDir();
    // Without these flags, entryList would leave out hidden and system files.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        // For CLIENTI.DBF this matches both CLIENTI.mdx and clienti.MDX; the loop goes on because
        // a case-sensitive folder can hold several.
        if (entry.compare(indexName, Qt::CaseInsensitive) == 0)
            QFile::remove(folder.filePath(entry));
    }
}

void dropProductionIndex(const QString& tableFile) {
    if (!QFileInfo(tableFile).isFile() || !clearFlag(tableFile))
        return;
    deleteProductionIndexFile(tableFile);
}

} // namespace norvix::store
