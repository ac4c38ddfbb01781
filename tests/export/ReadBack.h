#pragma once

#include <QJsonObject>
#include <QString>

// Runs tests/export/readback.py over an exported file ("csv", "tab" or "html") and gives what
// it read; a failed check when Python could not read the file.
QJsonObject readBack(const QString& kind, const QString& path);

// The rows of a read-back as lists of texts.
QList<QStringList> rowsOf(const QJsonObject& readBack);
