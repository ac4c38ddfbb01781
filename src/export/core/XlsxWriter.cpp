#include "XlsxWriter.h"

#include "DocumentOutput.h"
#include "ExportTypes.h"
#include "mxExport.h"
#include "platform/DateFormat.h"
#include "register/core/RegisterColumns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace norvix::exporting {

namespace {

// The width the register's grid gives a column that names none.
constexpr int gridDefaultPixels = 100;

lxw_format_alignments horizontal(int alignment) {
    switch (alignment) {
    case 1:
        return LXW_ALIGN_LEFT;
    case 2:
        return LXW_ALIGN_RIGHT;
    case 3:
        return LXW_ALIGN_CENTER;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

XlsxWriter::XlsxWriter(const TmxCustomExport& exporter, DocumentOutput& output,
                       QList<int> columnPixels)
    : DocumentWriter(exporter, output)
    , columnPixels_(std::move(columnPixels)) {}

XlsxWriter::~XlsxWriter() {
    // A document abandoned half-way: its workbook is freed without being written out.
    if (workbook_ != nullptr)
        lxw_workbook_free(workbook_);
}

void XlsxWriter::check(int error, const char* what) const {
    if (error == LXW_NO_ERROR)
        return;
    throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris (%2): %3")
                          .arg(QDir::toNativeSeparators(output.fileName()), QLatin1String(what),
                               QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxWriter::checkDocument() {
    // The header row, the data rows, then an empty row and the export-date line.
    const qint64 rows = qint64(exporter.TotalRecords()) + 3;
    if (rows > maximumRows)
        throw ExportError(
            QStringLiteral("Documentul %1 nu poate fi scris: lista are %2 de randuri, iar o foaie "
                           "xlsx tine cel mult %3.")
                .arg(QDir::toNativeSeparators(output.fileName()))
                .arg(rows)
                .arg(maximumRows));
}

void XlsxWriter::startDocument() {
    // Beside the document, so that the copy into place stays on one disk.
    workbookFile_.setFileTemplate(QFileInfo(output.fileName()).absolutePath() +
                                  QStringLiteral("/.norvix-XXXXXX.xlsx"));
    if (!workbookFile_.open())
        throw ExportError(
            QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                .arg(QDir::toNativeSeparators(output.fileName()), workbookFile_.errorString()));
    workbookFile_.close();

    // Constant memory: each row goes to disk once complete, so that a register of a million
    // persons needs no more memory than one of a hundred.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(workbookFile_.fileName());
    workbook_ = workbook_new_opt(name.constData(), &options);
    if (workbook_ == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_new");
    sheet_ = workbook_add_worksheet(workbook_, "Lista");
    if (sheet_ == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_add_worksheet");

    const TmxExcelOptions& excel = exporter.EXCEL;
    if (excel.Options.testFlag(reSetMargins))
        worksheet_set_margins(sheet_, excel.LeftMargin, excel.RightMargin, excel.TopMargin,
                              excel.BottomMargin);
    if (!excel.Header.isEmpty())
        check(worksheet_set_header(sheet_, excel.Header.toUtf8().constData()), "header");
    if (!excel.Footer.isEmpty())
        check(worksheet_set_footer(sheet_, excel.Footer.toUtf8().constData()), "footer");

    lxw_col_t column = 0;
    if (exporter.Options.testFlag(xoRowNumbers)) {
        const double digits = QString::number(exporter.TotalRecords()).size();
        check(worksheet_set_column(sheet_, column, column, digits + 2, nullptr), "column");
        ++column;
    }
    const RowSource& source = *exporter.source();
    for (int i = 0; i < source.ColumnCount(); ++i) {
        const int alignment = source.ColumnAlignment(i);
        columns_.push_back({source.ColumnFieldType(i).kind, formatFor(Kind::Caption, alignment),
                            formatFor(Kind::Text, alignment), formatFor(Kind::Date, alignment),
                            formatFor(Kind::Number, alignment)});
        if (!exporter.ColumnExported(i))
            continue;
        const int pixels =
            i < columnPixels_.size() && columnPixels_[i] > 0 ? columnPixels_[i] : gridDefaultPixels;
        check(worksheet_set_column_pixels(sheet_, column, column, lxw_col_t(pixels), nullptr),
              "column");
        ++column;
    }
}

lxw_format* XlsxWriter::formatFor(Kind kind, int alignment) {
    if (!exporter.Options.testFlag(xoUseAlignments))
        alignment = 0;
    lxw_format*& format = formats_[{int(kind), alignment}];
    if (format != nullptr)
        return format;
    format = workbook_add_format(workbook_);
    if (format == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_add_format");
    if (exporter.EXCEL.Options.testFlag(reUseBorders))
        format_set_border(format, LXW_BORDER_THIN);
    if (alignment != 0)
        format_set_align(format, horizontal(alignment));
    if (kind == Kind::Caption && exporter.EXCEL.HeaderFont.bold)
        format_set_bold(format);
    if (kind == Kind::Date)
        format_set_num_format(format, "dd.mm.yyyy");
    return format;
}

void XlsxWriter::writeText(int row, int column, const QString& text, lxw_format* format) {
    if (text.isEmpty())
        check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(column), format), "cell");
    else
        check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column),
                                     text.toUtf8().constData(), format),
              "cell");
}

void XlsxWriter::writeHeaderLines(const QStringList& lines) {
    for (const QString& line : lines)
        writeText(row_++, 0, line, nullptr);
    if (!lines.isEmpty())
        ++row_;
}

void XlsxWriter::openHeaderRow() {
    column_ = 0;
}

QString XlsxWriter::headerRowNumberCell() {
    check(worksheet_write_blank(sheet_, lxw_row_t(row_), 0, formatFor(Kind::Caption, 0)), "cell");
    column_ = 1;
    return {};
}

void XlsxWriter::closeHeaderRow() {
    // The captions stay in sight while the clerk scrolls through the list.
    worksheet_freeze_panes(sheet_, lxw_row_t(row_ + 1), 0);
    ++row_;
}

void XlsxWriter::writeHeaderSeparator(bool) {}

QString XlsxWriter::cell(const ExportCell& cell) {
    const int column = column_++;
    const ColumnStyle& style = columns_[size_t(cell.column)];
    if (cell.header) {
        writeText(row_, column, cell.text, style.caption);
        return {};
    }
    const bool asText = exporter.EXCEL.Options.testFlag(reCellsAsText);
    if (!asText && style.kind == RowSource::FieldKind::Date) {
        const QDate date = dates::fromText(cell.text);
        if (date.isValid()) {
            lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
            check(worksheet_write_datetime(sheet_, lxw_row_t(row_), lxw_col_t(column), &value,
                                           style.date),
                  "cell");
            return {};
        }
    }
    if (!asText && style.kind == RowSource::FieldKind::Number) {
        bool ok = false;
        const double number = cell.text.toDouble(&ok);
        if (ok) {
            check(worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(column), number,
                                         style.number),
                  "cell");
            return {};
        }
    }
    // Text stays text: a personal numeric code keeps its thirteen digits.
    writeText(row_, column, cell.text, style.text);
    return {};
}

QString XlsxWriter::rowNumberCell(const QString& number, int) {
    bool whole = false;
    const qint64 value = number.toLongLong(&whole);
    lxw_format* format = formatFor(Kind::Number, 0);
    if (whole)
        check(worksheet_write_number(sheet_, lxw_row_t(row_), 0, double(value), format), "cell");
    else
        writeText(row_, 0, number, format);
    column_ = 1;
    return {};
}

void XlsxWriter::openRow() {
    column_ = 0;
}

void XlsxWriter::closeRow() {
    ++row_;
}

void XlsxWriter::writeRowText(const QString&) {}

void XlsxWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    ++row_; // an empty row under the list
    for (const QString& line : lines)
        writeText(row_++, 0, line, nullptr);
    if (!exportDate.isEmpty())
        writeText(row_++, 0, exportDate, nullptr);
}

void XlsxWriter::finishDocument() {
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr; // closing frees it, whatever its outcome
    check(workbook_close(workbook), "workbook_close");

    QFile made(workbookFile_.fileName());
    if (!made.open(QIODevice::ReadOnly))
        throw ExportError(
            QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                .arg(QDir::toNativeSeparators(output.fileName()), made.errorString()));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = made.read(block.data(), block.size());
        if (read < 0)
            throw ExportError(
                QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                    .arg(QDir::toNativeSeparators(output.fileName()), made.errorString()));
        if (read == 0)
            break;
        output.write(block.constData(), read);
    }
}

std::unique_ptr<DocumentWriter> makeRegisterWorkbook(const TmxCustomExport& exporter,
                                                     DocumentOutput& output) {
    QList<int> pixels;
    for (const population::RegisterColumn& column : population::registerColumns())
        pixels.append(column.gridWidth);
    return std::make_unique<XlsxWriter>(exporter, output, pixels);
}

} // namespace norvix::exporting
