#pragma once

#include "DocumentWriter.h"
#include "RowSource.h"
#include "XlsxText.h"
#include "ZipContainer.h"
#include "platform/SaveFile.h"

#include <QList>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace norvix::platform {
class ParallelDeflater;
}

namespace norvix::exporting {

// The list as an Office Open XML workbook: one sheet, a row-number column when the export
// numbers its rows, the captions bold with borders, the cells with borders and the columns'
// alignments, text as text cells (a personal numeric code keeps all its digits and never turns
// into a number), dates as date cells shown as dd.mm.yyyy, and up to 1,048,576 rows.
//
// libxlsxwriter makes the package: the styles and the cell formats' indices, the sheet's
// columns, frozen header row, margins and page footer, the header lines and the header row,
// and every other part of the workbook. It writes only to a named file, so it writes that
// workbook, without the data rows, to a temporary file of its own once the header row is
// done. The document is then written as a zip of its own: the library's entries copied as
// they stand, and the sheet streamed: the library's sheet up to the end of its rows, the data
// rows formatted here, and the rest of the library's sheet, deflated on every core. The sheet's
// used range, known only at the end, is put into a part of the sheet left uncompressed.
class XlsxWriter : public DocumentWriter {
public:
    // The rows a sheet holds.
    static constexpr qint64 maximumRows = 1048576;

    // `columnPixels[i]` is the width of source column i in pixels; 0 or missing: the default.
    XlsxWriter(const TmxCustomExport& exporter, DocumentOutput& output, QList<int> columnPixels);
    ~XlsxWriter() override;

    void checkDocument() override;
    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    void openHeaderRow() override;
    QString headerRowNumberCell() override;
    void closeHeaderRow() override;
    void writeHeaderSeparator(bool headerRowWritten) override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void openRow() override;
    void closeRow() override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

private:
    enum class Kind { Text, Date, Number, Caption };
    lxw_format* formatFor(Kind kind, int alignment);
    std::string styleOf(lxw_format* format);
    void writeText(int row, int column, const QString& text, lxw_format* format);
    void check(int error, const char* what) const;
    [[noreturn]] void fail(const QString& what) const;

    // The data rows, the footer and the end of the sheet, formatted here.
    void startSheet();
    void openSheetRow();
    void putReference(int column);
    void putText(int column, const QString& text, std::string_view style);
    void putNumber(int column, std::string_view number, std::string_view style);
    void flushSheet(bool always);

    QList<int> columnPixels_;
    platform::HeldTemporary workbookFile_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<std::pair<int, int>, lxw_format*> formats_; // by kind and alignment
    // Each source column's field kind, caption format and cell styles, worked out once for
    // every row. A style is the cell's attribute ` s="N"`, N the index the library gives the
    // format in its styles part; empty for the default style 0.
    struct ColumnStyle {
        RowSource::FieldKind kind = RowSource::FieldKind::Text;
        lxw_format* caption = nullptr;
        std::string text;
        std::string date;
        std::string number;
    };
    std::vector<ColumnStyle> columns_;
    std::string rowNumberStyle_;
    xlsx::DateReader dates_;
    int row_ = 0;
    int column_ = 0;

    // The document's zip and the sheet on its way into it.
    std::unique_ptr<zip::Writer> zip_;
    std::unique_ptr<platform::ParallelDeflater> sheetDeflater_;
    std::vector<zip::Entry> entriesAfterSheet_;
    QByteArray sheetStart_;      // the library's sheet up to the end of its rows
    QByteArray sheetEnd_;        // from the end of the rows on
    qsizetype usedRangeAt_ = -1; // of the used range's field in sheetStart_
    qint64 usedRangeOffset_ = 0; // of that field in the document
    int lastRow_ = -1;           // the used range: last row and column with a cell
    int lastColumn_ = -1;
    std::vector<std::string> columnLetters_;
    std::string xml_;       // formatted, not yet deflated
    std::string rowDigits_; // of the row open
    bool rowOpen_ = false;
};

} // namespace norvix::exporting
