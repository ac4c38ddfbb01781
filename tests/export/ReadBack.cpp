/*
 * Hands exported files to a Python script and turns the JSON it prints into Qt values. readBack
 * runs the script and yields the whole object, rowsOf takes the table out of it, and textFileCodec
 * gives the platform's text encoding in Python's terms.
 */
#include "ReadBack.h"

#include "platform/CodePage.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

QJsonObject readBack(const QString& kind, const QString& path, const QStringList& more) {
    QProcess python;
    // The system's Python, which has the Debian modules of the readers (xlrd, openpyxl).
    const QString system = QStringLiteral("/usr/bin/python3");
    python.start(
        QFileInfo::exists(system) ? system : QStringLiteral("python3"),
        QStringList{QStringLiteral(NORVIX_SOURCE_DIR "/tests/export/readback.py"), kind, path} +
            more);
    // waitForFinished is also false when the interpreter could not start or ran for more than a
    // minute.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("readback.py failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QString textFileCodec() {
    return norvix::platform::codepage::textFileEncoding() ==
                   norvix::platform::codepage::TextFileEncoding::Utf8
               ? QStringLiteral("utf-8")
               : QStringLiteral("cp1250");
}

QList<QStringList> rowsOf(const QJsonObject& readBack) {
    QList<QStringList> rows;
    for (const QJsonValue& row : readBack.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        // Cells are expected as JSON strings; toString would make an empty text of a number.
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}
