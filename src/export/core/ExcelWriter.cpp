#include "ExcelWriter.h"

#include "DocumentOutput.h"
#include "mxExport.h"

#include <cmath>

namespace norvix::exporting {

namespace {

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
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponent = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    if (i != text.size())
        return false;
    // A whole number of up to 15 digits, such as a personal numeric code, is exactly the double
    // of its integer value, which the general reading would give after a longer way round.
    const QStringView number = text.mid(start);
    const bool sign = number.front() == QLatin1Char('+') || number.front() == QLatin1Char('-');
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
        ok = ok && number <= std::numeric_limits<qint32>::max() + qint64(negative);
    }
    if (!ok)
        return false;
    value = qint32(negative ? -number : number);
    return true;
}

// What a cell text is written as, with its number: see ExcelWriter::cellValue.
enum class CellKind { Number, Integer, Text };

CellKind cellKind(QStringView text, double& number, qint32& integer) {
    if (readsAsDecimal(text, number))
        return CellKind::Number;
    if (readsAsInteger(text, integer))
        return CellKind::Integer;
    return CellKind::Text;
}

// The formats that hold more rows than a sheet, as the format dialog names them.
QString formatsWithMoreRows() {
    QStringList labels;
    for (const TmxExportType type : dialogOrder())
        if (type != xtExcel && type != xtClipboard)
            labels << QLatin1String(formatInfo(type).label);
    return labels.join(QStringLiteral(", "));
}

} // namespace

ExcelWriter::ExcelWriter(const TmxCustomExport& exporter, DocumentOutput& output)
    : DocumentWriter(exporter, output) {}

void ExcelWriter::refuse(qint64 rows) const {
    throw ExportError(
        QStringLiteral("Lista nu incape intr-o foaie Microsoft Excel: ar ocupa %1 randuri, iar "
                       "o foaie are cel mult %2. Nu a fost scris nimic. Exportati lista intr-un "
                       "format care tine oricate randuri: %3.")
            .arg(rows)
            .arg(TmxNativeExcel::LastRow)
            .arg(formatsWithMoreRows()));
}

void ExcelWriter::checkDocument() {
    // The header row, every person (all of them may be selected) and, below a free row, the
    // export date; header and footer texts of a handler are checked as they are written.
    qint64 rows = (exporter.Options.testFlag(xoShowHeader) ? 1 : 0) + exporter.TotalRecords();
    if (!exporter.Options.testFlag(xoShowHeader))
        ++rows; // the first row stays free
    if (exporter.Options.testFlag(xoShowExportDate))
        rows += 2;
    if (rows > TmxNativeExcel::LastRow)
        refuse(rows);
}

void ExcelWriter::startDocument() {
    excel_.SetFileName(output.fileName());
    excel_.MoveAfterEnter = maRight;
    excel_.SetColumn(1);
    excel_.SetRow(1);
    excel_.Borders = 0;
    excel_.Alignment = eaGeneral;
    static constexpr TmxBIFFVersion versions[] = {bvBIFF2, bvBIFF3, bvBIFF4, bvBIFF5};
    excel_.SetBIFF(versions[exporter.EXCEL.ExcelVersion]);
    // Without it today's spreadsheet programs read the texts as Western European.
    excel_.CodePage = 1250;
    excel_.StartFile();
    const TmxExcelOptions& options = exporter.EXCEL;
    excel_.WriteFont(&options.DefaultFont);
    excel_.WriteFont(&options.HeaderFont);
    excel_.WriteFont(&options.TableFont);
    if (!options.Header.isEmpty())
        excel_.WriteHeader(options.Header);
    if (!options.Footer.isEmpty())
        excel_.WriteFooter(options.Footer);
    if (options.Options.testFlag(reSetMargins)) {
        excel_.WriteLeftMargin(options.LeftMargin);
        excel_.WriteBottomMargin(options.BottomMargin);
        excel_.WriteTopMargin(options.TopMargin);
        excel_.WriteRightMargin(options.RightMargin);
    }
    if (options.Options.testFlag(reSetColumnWidths))
        excel_.WriteColumnWidth(1, 256, options.ColumnWidth);
    flush();
}

void ExcelWriter::writeHeaderLines(const QStringList& lines) {
    excel_.MoveAfterEnter = maDown;
    excel_.SetActiveFont(0);
    excel_.Borders = 0;
    if (excel_.Row() + lines.size() + (lines.isEmpty() ? 0 : 1) > TmxNativeExcel::LastRow)
        refuse(lines.size() + 1 + exporter.TotalRecords());
    for (const QString& line : lines)
        excel_.WriteValue(line);
    if (!lines.isEmpty())
        excel_.WriteBlank();
    excel_.MoveAfterEnter = maRight;
    flush();
}

QString ExcelWriter::headerRowNumberCell() {
    excel_.SetActiveFont(1);
    excel_.WriteBlank();
    return {};
}

void ExcelWriter::setBorders() {
    excel_.Borders = exporter.EXCEL.Options.testFlag(reUseBorders) ? allBorders : 0;
}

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
    if (exporter.Options.testFlag(xoUseAlignments)) {
        static constexpr TmxExcelAlignment alignments[] = {eaGeneral, eaLeft, eaRight, eaCenter};
        excel_.Alignment =
            cell.alignment >= 0 && cell.alignment <= 3 ? alignments[cell.alignment] : eaGeneral;
    }
    excel_.SetActiveFont(cell.header ? 1 : 2);
    setBorders();
    // As WriteValue(cellValue(text)) would, without a value made for each cell.
    double number = 0;
    qint32 integer = 0;
    if (exporter.EXCEL.Options.testFlag(reCellsAsText)) {
        excel_.WriteLabel(cell.text);
    } else {
        switch (cellKind(cell.text, number, integer)) {
        case CellKind::Number:
            excel_.WriteNumber(number);
            break;
        case CellKind::Integer:
            excel_.WriteInteger(integer);
            break;
        case CellKind::Text:
            excel_.WriteLabel(cell.text);
            break;
        }
    }
    excel_.Alignment = eaGeneral;
}

QString ExcelWriter::rowNumberCell(const QString& number, int /*width*/) {
    excel_.SetActiveFont(2);
    setBorders();
    qint32 integer = 0;
    if (!exporter.EXCEL.Options.testFlag(reCellsAsText) && readsAsInteger(number, integer))
        excel_.WriteInteger(integer);
    else
        excel_.WriteValue(number);
    return {};
}

void ExcelWriter::moveDown(int rows) {
    if (excel_.Row() + rows > TmxNativeExcel::LastRow)
        refuse(qint64(excel_.Row()) + rows);
    excel_.SetRow(excel_.Row() + rows);
}

void ExcelWriter::openRow() {
    moveDown(1);
    excel_.SetColumn(1);
}

void ExcelWriter::writeRowText(const QString& /*text*/) {
    flush(); // the cells are written already
}

void ExcelWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    QStringList pending = lines;
    if (!exportDate.isEmpty())
        pending << exportDate;
    if (pending.isEmpty())
        return;
    moveDown(2);
    if (excel_.Row() + pending.size() - 1 > TmxNativeExcel::LastRow)
        refuse(qint64(excel_.Row()) + pending.size() - 1);
    excel_.MoveAfterEnter = maDown;
    excel_.SetColumn(1);
    excel_.SetActiveFont(0);
    excel_.Borders = 0;
    for (const QString& line : std::as_const(pending))
        excel_.WriteValue(line);
    flush();
}

void ExcelWriter::finishDocument() {
    if (exporter.EXCEL.Protected)
        excel_.WriteProtection(true);
    excel_.FinishFile();
    flush();
}

void ExcelWriter::flush() {
    output.write(excel_.Buffer());
    excel_.EmptyBuffer();
}

} // namespace norvix::exporting
