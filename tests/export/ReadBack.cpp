#include "ReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

QJsonObject readBack(const QString& kind, const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(NORVIX_SOURCE_DIR "/tests/export/readback.py"), kind, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("readback.py failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QList<QStringList> rowsOf(const QJsonObject& readBack) {
    QList<QStringList> rows;
    for (const QJsonValue& row : readBack.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}
