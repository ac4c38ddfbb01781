#pragma once

#include "DocumentWriter.h"

#include <QStringList>

namespace norvix::exporting {

// The Data Interchange Format: a fixed start that names the document after the exporting
// component and counts its columns and its rows (the header row among them), one tuple per row
// of text cells, and "EOD".
// No lines above or below the table. Every text value is quoted as the format defines it: a
// reader such as LibreOffice's loses a value written bare.
class DifWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::textFileEncoding();
    }
    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    void openHeaderRow() override;
    QString headerRowNumberCell() override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void openRow() override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;
};

// The Symbolic Link format: "ID;P" and the component's name, one record per text cell with its
// column (from the source's column index, so a column not exported leaves its number out) and
// its row, and "E". No lines above or below the table.
class SylkWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::textFileEncoding();
    }
    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

private:
    // Appends the record of source column `x` (-1: the row-number column) in the current row.
    void appendRecord(QString& out, int x, QStringView text);

    QStringList columnStarts_; // "C;Xx" by source column
    QString rowPart_;          // ";Yy;K" of row rowPartFor_
    int rowPartFor_ = -1;
};

// A SYLK text value: in double quotes, with a semicolon doubled, since a single one ends the
// record's field, and a line break (CR LF, CR or LF) written as ESC, a blank and a colon, as
// spreadsheets write one inside a cell, since a line ends the record. A double quote inside
// stays single: readers take everything between the first and the last quote as the text.
QString SylkText(QStringView text);

} // namespace norvix::exporting
