#include "FixedWidthTextWriter.h"

#include "TextFunctions.h"
#include "mxExport.h"

namespace norvix::exporting {

void FixedWidthTextWriter::appendCell(QString& row, const ExportCell& cell) {
    if (exporter.Options.testFlag(xoUseAlignments)) {
        if (cell.alignment == 2)
            return AppendPadLeft(row, cell.text, cell.width);
        if (cell.alignment == 3)
            return AppendPadCenter(row, cell.text, cell.width);
    }
    AppendPadRight(row, cell.text, cell.width);
}

QString FixedWidthTextWriter::cellSeparator() const {
    return QStringLiteral(" ");
}

QString FixedWidthTextWriter::rowNumberCell(const QString& number, int width) {
    return PadLeft(number, width);
}

QString FixedWidthTextWriter::headerRowNumberCell() {
    return RepeatChar(u' ', exporter.RowNumberCell().size() + 1);
}

QString FixedWidthTextWriter::separatorLine(int lineWidth) const {
    return RepeatChar(u'-', lineWidth);
}

} // namespace norvix::exporting
