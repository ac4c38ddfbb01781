#pragma once

#include <QJsonObject>
#include <QString>

#include <QStringList>

// Runs tests/export/readback.py over an exported file (a kind as the script names them: "csv",
// "tab", "html", "xlrd", "openpyxl", "pandoc"; `more` are its further arguments) and gives what
// it read; an empty object, with a warning saying why, when Python could not read the file.
QJsonObject readBack(const QString& kind, const QString& path, const QStringList& more = {});

// The name Python's codecs give the character set of the exported text files on this platform.
QString textFileCodec();

// The rows of a read-back as lists of texts.
QList<QStringList> rowsOf(const QJsonObject& readBack);
