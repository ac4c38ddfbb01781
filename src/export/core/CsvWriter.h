#pragma once

#include "DocumentWriter.h"

namespace norvix::exporting {

// Comma-separated text: the header row and the data rows only, each value quoted when it
// holds a space, a comma, a double quote or a line break.
class CsvWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::textFileEncoding();
    }
    void writeHeaderLines(const QStringList& lines) override;
    QString headerRowNumberCell() override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString cellSeparator() const override;
    QString rowNumberCell(const QString& number, int width) override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
};

} // namespace norvix::exporting
