#pragma once

#include "DocumentWriter.h"
#include "RowSource.h"

#include <QList>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace norvix::exporting {

// The list as an Office Open XML workbook, through libxlsxwriter: one sheet, a row-number
// column when the export numbers its rows, the captions bold with borders, the cells with
// borders and the columns' alignments, text as text cells (a personal numeric code keeps all
// its digits and never turns into a number), dates as date cells shown as dd.mm.yyyy, and up
// to 1,048,576 rows. The workbook is made in a temporary file of its own (libxlsxwriter writes
// only to a named file), then handed to the document's output, which puts it in place when
// complete.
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
    QString cell(const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void openRow() override;
    void closeRow() override;
    void writeRowText(const QString& text) override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

private:
    enum class Kind { Text, Date, Number, Caption };
    lxw_format* formatFor(Kind kind, int alignment);
    void writeText(int row, int column, const QString& text, lxw_format* format);
    void check(int error, const char* what) const;

    QList<int> columnPixels_;
    QTemporaryFile workbookFile_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<std::pair<int, int>, lxw_format*> formats_; // by kind and alignment
    // Each source column's field kind and cell formats, worked out once for every row.
    struct ColumnStyle {
        RowSource::FieldKind kind = RowSource::FieldKind::Text;
        lxw_format* caption = nullptr;
        lxw_format* text = nullptr;
        lxw_format* date = nullptr;
        lxw_format* number = nullptr;
    };
    std::vector<ColumnStyle> columns_;
    int row_ = 0;
    int column_ = 0;
};

// The register's list as a workbook: the register's columns at the widths of its grid.
std::unique_ptr<DocumentWriter> makeRegisterWorkbook(const TmxCustomExport& exporter,
                                                     DocumentOutput& output);

} // namespace norvix::exporting
