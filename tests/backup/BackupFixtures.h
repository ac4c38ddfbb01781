#pragma once

#include "FileContent.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTest>

// Small helpers shared by the backup tests: a folder's files and contents as one comparable
// value, and the archive's fields built by hand. Whole files are read and written through
// FileContent.h.
namespace backuptest {

// Every file of the folder with its bytes; subfolders as "name/" with an empty value.
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            files.insert(entry.fileName() + QLatin1Char('/'), QByteArray());
        else
            files.insert(entry.fileName(), readFile(entry.filePath()));
    }
    return files;
}

inline QByteArray int32(qint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((quint32(value) >> (8 * i)) & 0xFF);
    return bytes;
}

inline QByteArray entry(const QByteArray& name, qint32 size, const QByteArray& data) {
    return int32(qint32(name.size())) + name + int32(size) + data;
}

// A dBase header with the production-index flag set, then two blank records.
inline QByteArray indexedTable() {
    QByteArray bytes(33, '\0');
    bytes[0] = 0x03;
    bytes[4] = 2;
    bytes[8] = 33;
    bytes[10] = 6;
    bytes[28] = 0x01;
    bytes[29] = char(0xC8);
    bytes[32] = 0x0D;
    return bytes + QByteArray(12, ' ') + QByteArray(1, 0x1A);
}

} // namespace backuptest
