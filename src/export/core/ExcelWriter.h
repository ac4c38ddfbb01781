#pragma once

#include "DocumentWriter.h"
#include "Excel97Workbook.h"
#include "RowSource.h"

#include <memory>
#include <vector>

namespace norvix::exporting {

// The spreadsheet format: the register's rows as the cells of one sheet of an Excel 97
// workbook, which every spreadsheet program reads whole, in Unicode and up to the sheet's last
// row. The sheet is laid out as the spreadsheet settings say: the header lines from the first
// row, the captions in the header font, the rows in the table font, with borders and the
// columns' alignments, and the footer lines two rows below the last. A text stays a text cell;
// only the row number and the values of number fields are number cells. The cells go out to the
// document as they are written, so that a long list is never held whole in memory.
class ExcelWriter : public DocumentWriter {
public:
    // The rows the export fills at most, the header row and the export date included.
    static constexpr int sheetRows = 65535;

    ExcelWriter(const TmxCustomExport& exporter, DocumentOutput& output);
    ~ExcelWriter() override;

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

    // The value a cell text of a number field is written as: a number when the whole text
    // reads as one (a decimal number, or an integer, also hexadecimal after "$"), else the text.
    static QVariant cellValue(const QString& text);

private:
    Excel97Workbook::Style tableStyle(std::uint8_t font, int alignment = 0) const;
    void writeText(const QString& text, Excel97Workbook::Style style);
    // Moves `rows` rows down, refusing a document that would run past the sheet.
    void moveDown(int rows);
    [[noreturn]] void refuse(qint64 rows) const;

    std::unique_ptr<Excel97Workbook> book_;
    std::vector<RowSource::FieldKind> kinds_; // of each source column
    int row_ = 0;                             // from 0, of the row being written
    int column_ = 0;                          // from 0, of the next cell
};

} // namespace norvix::exporting
