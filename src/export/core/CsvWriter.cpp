#include "CsvWriter.h"

#include "DocumentOutput.h"
#include "TextFunctions.h"

namespace norvix::exporting {

void CsvWriter::writeHeaderLines(const QStringList& /*lines*/) {}

QString CsvWriter::headerRowNumberCell() {
    return QStringLiteral(",");
}

void CsvWriter::appendCell(QString& row, const ExportCell& cell) {
    AppendQuoteText(row, cell.text, false);
}

QString CsvWriter::cellSeparator() const {
    return QStringLiteral(",");
}

QString CsvWriter::rowNumberCell(const QString& number, int /*width*/) {
    return QuoteText(number, false);
}

// One row is one record: a line break inside a quoted value is kept as it is, not turned into
// a line of its own.
void CsvWriter::writeRowText(const QString& text) {
    output.writeLine(text);
}

void CsvWriter::writeFooter(const QStringList& /*lines*/, const QString& /*exportDate*/) {}

} // namespace norvix::exporting
