#pragma once

#include "DocumentWriter.h"
#include "mxNativeExcel.h"

namespace norvix::exporting {

// The spreadsheet format: the register's rows as the cells of one sheet, written through
// TmxNativeExcel. The cells go out to the document as each row is done, so that a long list
// is never held whole in memory.
class ExcelWriter : public DocumentWriter {
public:
    ExcelWriter(const TmxCustomExport& exporter, DocumentOutput& output);

    void checkDocument() override;
    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    QString headerRowNumberCell() override;
    // A sheet has no separator lines; and working one out would write a row-number cell.
    void writeHeaderSeparator(bool /*headerRowWritten*/) override {}
    void appendCell(QString& row, const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void openRow() override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

    // The value a cell text is written as: a number when the whole text reads as one (a
    // decimal number, or an integer, also hexadecimal after "$"), else the text.
    static QVariant cellValue(const QString& text);

private:
    void setBorders();
    void flush();
    // Moves the cursor `rows` rows down, refusing a document that would run past the sheet.
    void moveDown(int rows);
    [[noreturn]] void refuse(qint64 rows) const;

    TmxNativeExcel excel_;
};

} // namespace norvix::exporting
