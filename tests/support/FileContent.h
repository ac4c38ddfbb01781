#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The whole of a file's bytes; none when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces the file's bytes with `bytes`, creating it where it is missing.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Which file a name stands for, and when it was last written: another file put in its place
// under the same name, or the same file rewritten, gives another text.
inline QString fileIdentity(const QString& path) {
    const QString written = QString::number(
        QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2 %3").arg(info.st_dev).arg(info.st_ino).arg(written);
#else
    return written;
#endif
}
