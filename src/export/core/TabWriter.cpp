/*
 * Writes rows as tab-separated records, quoting a value where a tab or its own content requires it
 * and leaving the heading over the row numbers empty.
 */
#include "TabWriter.h"

#include "DocumentOutput.h"
#include "TextFunctions.h"

namespace norvix::exporting {

void TabWriter::appendCell(QString& row, const ExportCell& cell) {
    AppendDelimitedField(row, cell.text, u'\t');
}

void TabWriter::writeRowText(const QString& text) {
    output.writeLine(text);
}

QString TabWriter::headerRowNumberCell() {
    return QStringLiteral("\t");
}

QString TabWriter::cellSeparator() const {
    return QStringLiteral("\t");
}

} // namespace norvix::exporting
