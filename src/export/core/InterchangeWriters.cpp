#include "InterchangeWriters.h"

#include "DocumentOutput.h"
#include "TextFunctions.h"
#include "mxExport.h"
#include "platform/CodePage.h"

namespace norvix::exporting {

namespace {

// A row's text is its lines, each already ended by CR LF.
void writeEndedLines(DocumentOutput& output, const QString& text) {
    output.write(codepage::encode(text));
}

int cellsPerRow(const TmxCustomExport& exporter) {
    return exporter.source()->ColumnCount() + (exporter.Options.testFlag(xoRowNumbers) ? 1 : 0);
}

// Appends `text` in double quotes with every semicolon doubled, as a SYLK value: a semicolon
// ends a field there, while a double quote inside the value stays single.
void appendSylkQuoted(QString& out, QStringView text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        out += c;
        if (c == u';')
            out += c;
    }
    out += QLatin1Char('"');
}

} // namespace

void DifWriter::startDocument() {
    writeLines({QStringLiteral("TABLE"), QStringLiteral("0,1"),
                QLatin1Char('"') + exporter.ClassName.toUpper() + QLatin1Char('"'),
                QStringLiteral("VECTORS"), QStringLiteral("0,%1").arg(cellsPerRow(exporter)),
                QStringLiteral("\"\""), QStringLiteral("TUPLES"),
                QStringLiteral("0,%1").arg(exporter.TotalRecords()), QStringLiteral("\"\""),
                QStringLiteral("DATA"), QStringLiteral("0,0"), QStringLiteral("\"\"")});
}

void DifWriter::writeHeaderLines(const QStringList& /*lines*/) {}

void DifWriter::openHeaderRow() {
    openRow();
}

QString DifWriter::headerRowNumberCell() {
    return QStringLiteral("1,0\r\n\"\"\r\n");
}

QString DifWriter::cell(const ExportCell& cell) {
    QString text;
    text.reserve(cell.text.size() + 10);
    text += QLatin1String("1,0\r\n");
    text += QuoteText(cell.text, true);
    text += QLatin1String("\r\n");
    return text;
}

QString DifWriter::rowNumberCell(const QString& number, int /*width*/) {
    return QLatin1String("1,0\r\n\"") + number + QLatin1String("\"\r\n");
}

void DifWriter::openRow() {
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
    const int shift = exporter.Options.testFlag(xoRowNumbers) ? 2 : 1;
    for (int column = 0; column < exporter.source()->ColumnCount(); ++column)
        columnStarts_.append(QLatin1String("C;X") + QString::number(column + shift));
}

QString SylkWriter::cellStart(int x) {
    if (rowPartFor_ != exporter.SylkRow()) {
        rowPartFor_ = exporter.SylkRow();
        rowPart_ = QLatin1String(";Y") + QString::number(rowPartFor_) + QLatin1String(";K");
    }
    return (x < 0 ? QStringLiteral("C;X1") : columnStarts_[x]) + rowPart_;
}

void SylkWriter::writeHeaderLines(const QStringList& /*lines*/) {}

QString SylkWriter::cell(const ExportCell& cell) {
    QString text = cellStart(cell.column);
    text.reserve(text.size() + cell.text.size() + 4);
    appendSylkQuoted(text, cell.text);
    text += QLatin1String("\r\n");
    return text;
}

QString SylkWriter::rowNumberCell(const QString& number, int /*width*/) {
    QString text = cellStart(-1);
    appendSylkQuoted(text, number);
    text += QLatin1String("\r\n");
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
