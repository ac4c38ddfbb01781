#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Reads a spreadsheet file back with the programs a clerk or an administrator opens it with:
// LibreOffice (converted to CSV without a window), Gnumeric (ssconvert to CSV) and Python's
// xlrd. Each gives the first sheet's rows as texts, every row as wide as the sheet's used range.
enum class SheetReader { LibreOffice, Gnumeric, Xlrd };

struct SheetRead {
    QList<QStringList> rows;
    QString error; // empty when the reader read the file
    bool ok() const { return error.isEmpty(); }
};

SheetRead readSheet(SheetReader reader, const QString& path);

// xlrd's reading with the cells' looks (tests/export/xlsread.py --looks): the rows, the cells'
// kinds, fonts, borders and alignments, and the columns' widths; empty when xlrd failed, with
// the reason in `error`.
QJsonObject readSheetWithXlrd(const QString& path, bool looks, QString* error = nullptr);

// Each row of `read` made a list of texts.
QList<QStringList> textRows(const QJsonObject& read, const char* key = "rows");
