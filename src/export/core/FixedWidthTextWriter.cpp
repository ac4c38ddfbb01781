/*
 * Writes the list as lines of padded text. startDocument settles the column widths once, and the
 * cells and the separator line rely on them afterwards, so it must run first.
 */
#include "FixedWidthTextWriter.h"

#include "TextFunctions.h"
#include "mxExport.h"

namespace norvix::exporting {

void FixedWidthTextWriter::startDocument() {
    const int count = exporter.source()->ColumnCount();
    const bool captions = exporter.Options.testFlag(xoShowHeader);
    widths_.clear();
    widening_ = 0;
    for (int column = 0; column < count; ++column) {
        const int width = exporter.ColumnTextWidth(column, exporter.DefaultColumnWidth(column));
        int widened = width;
        if (captions && exporter.ColumnExported(column)) {
            // A column of width 4 with a caption of 10 characters becomes 10 wide and adds 6 to
            // widening_.
            widened = std::max<int>(width, int(exporter.Caption(column).size()));
            widening_ += widened - width;
        }
        widths_.append(widened);
    }
}

void FixedWidthTextWriter::appendCell(QString& row, const ExportCell& cell) {
    QStringView text = cell.text;
    if (HasLineBreak(text)) {
        // The text becomes a view into oneLine_, which must stay unchanged until the padding below
        // has copied it.
        oneLine_.resize(0);
        AppendOnOneLine(oneLine_, text);
        text = oneLine_;
    }
    const int width = cell.column < widths_.size() ? widths_[cell.column] : cell.width;
    if (exporter.Options.testFlag(xoUseAlignments)) {
        if (cell.alignment == 2)
            return AppendPadLeft(row, text, width);
        if (cell.alignment == 3)
            return AppendPadCenter(row, text, width);
    }
    AppendPadRight(row, text, width);
}

QString FixedWidthTextWriter::cellSeparator() const {
    return QStringLiteral(" ");
}

QString FixedWidthTextWriter::rowNumberCell(const QString& number, int width) {
    return PadLeft(number, width);
}

// Blanks as wide as a row number plus one keep the captions above their columns.
QString FixedWidthTextWriter::headerRowNumberCell() {
    return RepeatChar(u' ', exporter.RowNumberCell().size() + 1);
}

// The given width leaves out the room added for captions, so widening_ makes up the difference.
QString FixedWidthTextWriter::separatorLine(int lineWidth) const {
    return RepeatChar(u'-', lineWidth + widening_);
}

} // namespace norvix::exporting
