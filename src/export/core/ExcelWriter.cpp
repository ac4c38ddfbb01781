/*
 * Lays out an exported list as one sheet of an Excel97Workbook, cell by cell. checkDocument works
 * from counts alone and needs no book; startDocument creates the book and must come before any
 * cell. Header lines, captions, rows and footer lines then go down the sheet, sharing row_ and
 * column_ as the place of the next cell. The methods that return a cell's text return an empty
 * one, because the cell has gone straight to the book. A list that would run past the sheet ends
 * in an ExportError.
 */
#include "ExcelWriter.h"

#include "DocumentOutput.h"
#include "XlsxWriter.h"
#include "mxExport.h"

#include <algorithm>
#include <cmath>

namespace norvix::exporting {

namespace {

// Only the ASCII digits count, unlike in QChar::isDigit, so that subtracting u'0' below gives the
// digit's value.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number with "." before its decimals and an optional exponent, after any leading
// spaces and nothing after it.
bool readsAsDecimal(QStringView text, double& value) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // ".5" and "5." both pass with one digit. An empty text, a lone sign or a lone point ends
    // here, so number.front() below has a character to read.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponent = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++exponent;
        // An exponent mark needs digits after it: "12e" is no number and "12e3" is one.
        if (exponent == 0)
            return false;
    }
    if (i != text.size())
        return false;
    // A whole number of up to 15 digits, such as a personal numeric code, is exactly the double
    // of its integer value, which the general reading would give after a longer way round.
    const QStringView number = text.mid(start);
    const bool sign = number.front() == QLatin1Char('+') || number.front() == QLatin1Char('-');
    // Equal counts mean that there is neither a point nor an exponent: "-120" has 3 digits in 4
    // characters, one of them the sign. Fifteen digits stay below 2^53, so the double is exact.
    if (digits == number.size() - (sign ? 1 : 0) && digits <= 15) {
        qint64 whole = 0;
        for (const QChar c : number.mid(sign ? 1 : 0))
            whole = whole * 10 + (c.unicode() - u'0');
        value = number.front() == QLatin1Char('-') ? -double(whole) : double(whole);
        return true;
    }
    bool ok = false;
    value = number.toString().toDouble(&ok);
    return ok && std::isfinite(value);
}

// A 32-bit integer, decimal or hexadecimal after "$", after any leading spaces.
bool readsAsInteger(QStringView text, qint32& value) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    const bool hexadecimal = i < text.size() && text[i] == QLatin1Char('$');
    if (hexadecimal)
        ++i;
    const QStringView digits = text.mid(i);
    if (digits.isEmpty())
        return false;
    // Checked character by character because Qt's conversions would also take surrounding spaces
    // and, in base 16, a "0x" prefix.
    for (const QChar c : digits)
        if (!(isDigit(c) || (hexadecimal && QStringLiteral("abcdefABCDEF").contains(c))))
            return false;
    bool ok = false;
    qint64 number = 0;
    if (hexadecimal) {
        if (digits.size() > 8)
            return false;
        number = qint32(digits.toUInt(&ok, 16)); // eight digits wrap, as a 32-bit word does
    } else {
        number = digits.toLongLong(&ok, 10);
        // The negative range reaches one further: 2147483648 passes only after a minus sign, as
        // -2147483648.
        ok = ok && number <= std::numeric_limits<qint32>::max() + qint64(negative);
    }
    if (!ok)
        return false;
    value = qint32(negative ? -number : number);
    return true;
}

// What a cell text is written as, with its number: see ExcelWriter::cellValue.
enum class CellKind { Number, Integer, Text };

// The decimal reading comes first and takes plain whole numbers too, so Integer is left for the
// "$" form: "42" is a Number, "$2A" an Integer of 42, and "1,5" a Text.
CellKind cellKind(QStringView text, double& number, qint32& integer) {
    if (readsAsDecimal(text, number))
        return CellKind::Number;
    if (readsAsInteger(text, integer))
        return CellKind::Integer;
    return CellKind::Text;
}

// The formats that hold more rows than a sheet, as the format dialog names them.
QString formatsWithMoreRows() {
    // The names come in the order of dialogOrder, so the list begins "HTML, Microsoft Word, Text".
    // The spreadsheet itself and the clipboard are left out.
    QStringList labels;
    for (const TmxExportType type : dialogOrder())
        if (type != xtExcel && type != xtClipboard)
            labels << QLatin1String(formatInfo(type).label);
    return labels.join(QStringLiteral(", "));
}

} // namespace

ExcelWriter::ExcelWriter(const TmxCustomExport& exporter, DocumentOutput& output)
    : DocumentWriter(exporter, output) {}

ExcelWriter::~ExcelWriter() = default;

// Takes a count of rows, not a row index. It throws, so the code after a call runs only when the
// sheet has room.
void ExcelWriter::refuse(qint64 rows) const {
    throw ExportError(
        QStringLiteral("Lista nu incape intr-o foaie Microsoft Excel: ar ocupa %1 randuri, iar "
                       "o foaie are cel mult %2. Nu a fost scris nimic. Exportati lista in "
                       "formatul %3, care tine pana la %4 randuri, sau intr-un format care tine "
                       "oricate randuri: %5.")
            .arg(rows)
            .arg(sheetRows)
            .arg(QLatin1String(workbookLabel))
            .arg(XlsxWriter::maximumRows)
            .arg(formatsWithMoreRows()));
}

// The first row counts once, as captions or as a free row. With captions and the export date,
// 65532 records make 1 + 65532 + 2 = 65535 rows and just fit; one more is refused.
void ExcelWriter::checkDocument() {
    // The header row, every person (all of them may be selected) and, below a free row, the
    // export date; header and footer texts of a handler are checked as they are written.
    qint64 rows = (exporter.Options.testFlag(xoShowHeader) ? 1 : 0) + exporter.TotalRecords();
    if (!exporter.Options.testFlag(xoShowHeader))
        ++rows; // the first row stays free
    if (exporter.Options.testFlag(xoShowExportDate))
        rows += 2;
    if (rows > sheetRows)
        refuse(rows);
    const RowSource& source = *exporter.source();
    // Columns that are not exported take no place on the sheet, while the row numbers take one of
    // their own.
    int columns = exporter.Options.testFlag(xoRowNumbers) ? 1 : 0;
    for (int i = 0; i < source.ColumnCount(); ++i)
        columns += exporter.ColumnExported(i) ? 1 : 0;
    if (columns > Excel97Workbook::columns)
        throw ExportError(
            QStringLiteral("Lista nu incape intr-o foaie Microsoft Excel: ar ocupa %1 coloane, "
                           "iar o foaie are cel mult %2. Nu a fost scris nimic.")
                .arg(columns)
                .arg(Excel97Workbook::columns));
}

void ExcelWriter::startDocument() {
    const RowSource& source = *exporter.source();
    kinds_.clear();
    // Hidden columns get an entry too, because appendCell looks the kind up by source column, not
    // by place on the sheet.
    for (int i = 0; i < source.ColumnCount(); ++i)
        kinds_.push_back(source.ColumnFieldType(i).kind);

    const TmxExcelOptions& options = exporter.EXCEL;
    Excel97Workbook::Settings settings;
    // The order matters: tableStyle is given 1 for the captions and 2 for the rows, which are
    // places in this list.
    settings.fonts = {options.DefaultFont, options.HeaderFont, options.TableFont};
    settings.header = options.Header;
    settings.footer = options.Footer;
    settings.margins = options.Options.testFlag(reSetMargins);
    settings.leftMargin = options.LeftMargin;
    settings.rightMargin = options.RightMargin;
    settings.topMargin = options.TopMargin;
    settings.bottomMargin = options.BottomMargin;
    // Without the flag the workbook's own default width stays in force.
    if (options.Options.testFlag(reSetColumnWidths))
        settings.columnWidth = std::max(options.ColumnWidth, 0);
    settings.protectedSheet = options.Protected;
    book_ = std::make_unique<Excel97Workbook>(output);
    book_->start(settings);
    row_ = 0;
    column_ = 0;
}

// The table turns a column's alignment number into the workbook's: 0 general, 1 left, 2 right, 3
// centre. Another number, or an export without xoUseAlignments, leaves the style's default.
Excel97Workbook::Style ExcelWriter::tableStyle(std::uint8_t font, int alignment) const {
    static constexpr Excel97Workbook::Alignment alignments[] = {
        Excel97Workbook::General, Excel97Workbook::Left, Excel97Workbook::Right,
        Excel97Workbook::Centre};
    Excel97Workbook::Style style;
    style.font = font;
    if (exporter.Options.testFlag(xoUseAlignments) && alignment >= 0 && alignment <= 3)
        style.alignment = alignments[alignment];
    style.borders = exporter.EXCEL.Options.testFlag(reUseBorders);
    return style;
}

// A cell in the row being written; an empty text is an empty cell with the style's borders.
void ExcelWriter::writeText(const QString& text, Excel97Workbook::Style style) {
    if (text.isEmpty())
        book_->blank(row_, column_, style);
    else
        book_->text(row_, column_, text, style);
    ++column_;
}

// Two lines starting at row 0 fill rows 0 and 1, the empty row is 2, and the captions go to row 3.
// The check is made before the first line is written and keeps room for that next row.
void ExcelWriter::writeHeaderLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    // Each line in the first column, in the default font, and an empty row below them.
    if (row_ + lines.size() + 1 >= sheetRows)
        refuse(lines.size() + 1 + exporter.TotalRecords());
    for (const QString& line : lines) {
        column_ = 0;
        writeText(line, {});
        ++row_;
    }
    // Each line has moved column_ on, so it goes back to 0 here, and the captions start in the
    // first column even without row numbers.
    column_ = 0;
    book_->blank(row_++, column_, {});
}

QString ExcelWriter::headerRowNumberCell() {
    // Without borders: the corner above the row numbers.
    column_ = 0;
    book_->blank(row_, column_++, {1, Excel97Workbook::General, false});
    return {};
}

// Sorts a text by the same cellKind as appendCell, so the two agree on what is a number. It looks
// at neither the field's kind nor reCellsAsText; those are the caller's concern.
QVariant ExcelWriter::cellValue(const QString& text) {
    double number = 0;
    qint32 integer = 0;
    switch (cellKind(text, number, integer)) {
    case CellKind::Number:
        return number;
    case CellKind::Integer:
        return integer;
    case CellKind::Text:
        break;
    }
    return text;
}

void ExcelWriter::appendCell(QString& /*row*/, const ExportCell& cell) {
    const Excel97Workbook::Style style = tableStyle(cell.header ? 1 : 2, cell.alignment);
    // Captions and fields of other kinds stay texts even when they look like numbers, so a code
    // such as "00123" keeps its zeros. A column outside kinds_ is treated as text too.
    const bool numberField = !cell.header && cell.column >= 0 &&
                             size_t(cell.column) < kinds_.size() &&
                             kinds_[size_t(cell.column)] == RowSource::FieldKind::Number;
    if (numberField && !exporter.EXCEL.Options.testFlag(reCellsAsText)) {
        double number = 0;
        qint32 integer = 0;
        // A value that does not read as a number, an empty one included, falls through to
        // writeText.
        switch (cellKind(cell.text, number, integer)) {
        case CellKind::Number:
            book_->number(row_, column_++, number, style);
            return;
        case CellKind::Integer:
            book_->number(row_, column_++, integer, style);
            return;
        case CellKind::Text:
            break;
        }
    }
    writeText(cell.text, style);
}

QString ExcelWriter::rowNumberCell(const QString& number, int /*width*/) {
    const Excel97Workbook::Style style = tableStyle(2);
    qint32 integer = 0;
    // The width is not needed, as a sheet cell takes no padding, and leading spaces in the number
    // are skipped by readsAsInteger.
    if (!exporter.EXCEL.Options.testFlag(reCellsAsText) && readsAsInteger(number, integer))
        book_->number(row_, column_++, integer, style);
    else
        writeText(number, style);
    return {};
}

void ExcelWriter::moveDown(int rows) {
    // Rows count from 0, so the last one allowed is 65534. From there a step of 1 is refused with
    // a count of 65534 + 1 + 1 = 65536 rows, and row_ keeps its value.
    if (row_ + rows >= sheetRows)
        refuse(qint64(row_) + 1 + rows);
    row_ += rows;
}

// The step comes before the cells, so the first record lands below the captions or below the row
// left free for them.
void ExcelWriter::openRow() {
    moveDown(1);
    column_ = 0;
}

void ExcelWriter::writeRowText(const QString& /*text*/) {
    // The cells are written already.
}

void ExcelWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    QStringList pending = lines;
    // The export date is simply the last footer line, so it appears even when there are no others.
    if (!exportDate.isEmpty())
        pending << exportDate;
    if (pending.isEmpty())
        return;
    // Two rows down leaves one free: after a last record in row 10 the footer starts in row 12.
    moveDown(2);
    // The lines fill row_ to row_ + size - 1, so a sum equal to sheetRows still fits.
    if (row_ + pending.size() > sheetRows)
        refuse(qint64(row_) + pending.size());
    for (const QString& line : std::as_const(pending)) {
        column_ = 0;
        writeText(line, {});
        ++row_;
    }
}

void ExcelWriter::finishDocument() {
    book_->finish();
}

} // namespace norvix::exporting
