/*
 * Writes the exported rows in two text formats for exchanging tables, DIF and SYLK. Both build a
 * row as a string of complete lines that writeRowText passes on unchanged, and both leave out the
 * lines above and below the table. DIF states its size at the start and marks the beginning of
 * each row, so the counts must agree with the rows that follow. SYLK names the row and column in
 * each cell's record, using the column starts that startDocument prepares.
 */
#include "InterchangeWriters.h"

#include "DocumentOutput.h"
#include "TextFunctions.h"
#include "mxExport.h"

namespace norvix::exporting {

namespace {

// A row's text is its lines, each already ended by CR LF.
void writeEndedLines(DocumentOutput& output, const QString& text) {
    output.writeText(text);
}

// The tuples of the document: the header row and one for each record. Readers take the
// number as the rows to read.
int tupleCount(const TmxCustomExport& exporter) {
    // Ten records with the header row shown give 11.
    return exporter.TotalRecords() + (exporter.Options.testFlag(xoShowHeader) ? 1 : 0);
}

int cellsPerRow(const TmxCustomExport& exporter) {
    return exporter.source()->ColumnCount() + (exporter.Options.testFlag(xoRowNumbers) ? 1 : 0);
}

// Must name the same characters that the loop in appendSylkQuoted replaces, because a false here
// sends the text out untouched.
bool needsSylkEscapes(QStringView text) {
    for (const QChar c : text)
        if (c == u';' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// Appends `text` as SYLK's value (see SylkText).
void appendSylkQuoted(QString& out, QStringView text) {
    out += QLatin1Char('"');
    if (!needsSylkEscapes(text)) {
        out += text;
        out += QLatin1Char('"');
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u';') {
            out += QLatin1String(";;");
        } else if (c == u'\r' || c == u'\n') {
            // The blank also ends the hexadecimal escape in this literal, which would otherwise
            // take in any hex digit that followed.
            out += QLatin1String("\x1b :");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

} // namespace

void DifWriter::startDocument() {
    // The start is made of groups of three lines: a topic, a pair of numbers and a quoted string.
    // A group without a string of its own still needs the empty quotes, or a reader would lose
    // step.
    writeLines({QStringLiteral("TABLE"), QStringLiteral("0,1"),
                QLatin1Char('"') + exporter.ClassName.toUpper() + QLatin1Char('"'),
                QStringLiteral("VECTORS"), QStringLiteral("0,%1").arg(cellsPerRow(exporter)),
                QStringLiteral("\"\""), QStringLiteral("TUPLES"),
                QStringLiteral("0,%1").arg(tupleCount(exporter)), QStringLiteral("\"\""),
                QStringLiteral("DATA"), QStringLiteral("0,0"), QStringLiteral("\"\"")});
}

void DifWriter::writeHeaderLines(const QStringList& /*lines*/) {}

void DifWriter::openHeaderRow() {
    // The header is a tuple like the others, which is why tupleCount adds one for it.
    openRow();
}

QString DifWriter::headerRowNumberCell() {
    // An empty text value that holds the row-number column's place, so that the captions stay
    // above their own columns.
    return QStringLiteral("1,0\r\n\"\"\r\n");
}

void DifWriter::appendCell(QString& row, const ExportCell& cell) {
    // Type 1 announces a text value, which stands on the next line; numbers and dates go out as
    // text too.
    row += QLatin1String("1,0\r\n");
    AppendQuoteText(row, cell.text, true);
    row += QLatin1String("\r\n");
}

QString DifWriter::rowNumberCell(const QString& number, int /*width*/) {
    return QLatin1String("1,0\r\n\"") + number + QLatin1String("\"\r\n");
}

void DifWriter::openRow() {
    // A row needs no closing mark: the next BOT, or the EOD of finishDocument, ends it.
    writeLines({QStringLiteral("-1,0"), QStringLiteral("BOT")});
}

void DifWriter::writeRowText(const QString& text) {
    writeEndedLines(output, text);
}

void DifWriter::writeFooter(const QStringList& /*lines*/, const QString& /*exportDate*/) {}

void DifWriter::finishDocument() {
    writeLines({QStringLiteral("-1,0"), QStringLiteral("EOD")});
}

QString SylkText(QStringView text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    appendSylkQuoted(quoted, text);
    return quoted;
}

void SylkWriter::startDocument() {
    output.writeLine(QStringLiteral("ID;P") + exporter.ClassName.toUpper());
    // SYLK counts columns from 1, and row numbers take the first: source column 0 is X1 without
    // them and X2 with them.
    const int shift = exporter.Options.testFlag(xoRowNumbers) ? 2 : 1;
    for (int column = 0; column < exporter.source()->ColumnCount(); ++column)
        columnStarts_.append(QLatin1String("C;X") + QString::number(column + shift));
}

// Source column 1 in row 3 without row numbers, holding ab, gives C;X2;Y3;K"ab".
void SylkWriter::appendRecord(QString& out, int x, QStringView text) {
    // The cells of a row share this part, so it is made again only when the row number changes.
    if (rowPartFor_ != exporter.SylkRow()) {
        rowPartFor_ = exporter.SylkRow();
        rowPart_ = QLatin1String(";Y") + QString::number(rowPartFor_) + QLatin1String(";K");
    }
    if (x < 0)
        out += QLatin1String("C;X1");
    else
        out += columnStarts_[x];
    out += rowPart_;
    appendSylkQuoted(out, text);
    out += QLatin1String("\r\n");
}

void SylkWriter::writeHeaderLines(const QStringList& /*lines*/) {}

void SylkWriter::appendCell(QString& row, const ExportCell& cell) {
    appendRecord(row, cell.column, cell.text);
}

QString SylkWriter::rowNumberCell(const QString& number, int /*width*/) {
    QString text;
    appendRecord(text, -1, number);
    return text;
}

void SylkWriter::writeRowText(const QString& text) {
    writeEndedLines(output, text);
}

void SylkWriter::writeFooter(const QStringList& /*lines*/, const QString& /*exportDate*/) {}

void SylkWriter::finishDocument() {
    output.writeLine(u"E");
}

} // namespace norvix::exporting
