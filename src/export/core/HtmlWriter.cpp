/*
 * Turns the steps of an export into the lines of an HTML page, taking the markup from the html
 * functions and passing finished lines to the output. Cells are gathered in a row string by
 * appendCell, while openRow and closeRow write the row's tags to the output directly. The table is
 * opened by openHeaderRow or, without a header row, by writeHeaderSeparator, so one of them has to
 * come before the first data row.
 */
#include "HtmlWriter.h"

#include "DocumentOutput.h"
#include "HtmlText.h"
#include "mxExport.h"

namespace norvix::exporting {

void HtmlWriter::startDocument() {
    writeLines(html::documentStart(exporter.HTML));
}

void HtmlWriter::writeHeaderLines(const QStringList& lines) {
    writeLines(lines);
    const QString separator = exporter.SeparatorLine(true);
    if (!separator.isEmpty())
        output.writeLine(separator);
}

void HtmlWriter::openHeaderRow() {
    writeLines(html::tableOpening(exporter.HTML));
}

QString HtmlWriter::headerRowNumberCell() {
    return html::headerRowNumberCell() + QStringLiteral("\r\n");
}

// The header row is closed here; without one, the table opens here, before the first row.
void HtmlWriter::writeHeaderSeparator(bool headerRowWritten) {
    if (headerRowWritten)
        output.writeLine(html::rowEnd());
    else
        writeLines(html::tableOpening(exporter.HTML));
}

void HtmlWriter::appendCell(QString& row, const ExportCell& cell) {
    const QString align = exporter.Options.testFlag(xoUseAlignments)
                              ? html::alignAttribute(cell.alignment)
                              : QString();
    // The list of widths may be shorter than the list of columns: with three entries, column 3 has
    // none and gets no WIDTH attribute.
    const QString* widthEntry =
        cell.column < exporter.ColumnWidths.size() ? &exporter.ColumnWidths[cell.column] : nullptr;
    const QString width = html::widthAttribute(widthEntry);
    // The whole value matters only to a link.
    const QString value = !exporter.HTML.Options.testFlag(hoAutoLink) || cell.value->isNull()
                              ? QString()
                              : cell.value->toString();
    if (cell.header) {
        row += html::headerCell(exporter.HTML, width, align,
                                html::cellContent(exporter.HTML, cell.text, value));
        return;
    }
    html::appendDataCell(row, exporter.HTML, width, align, cell.text, value);
}

QString HtmlWriter::cellSeparator() const {
    // White space between cells does not show in the page, so this only puts each cell on its own
    // line of the source.
    return QStringLiteral("\r\n");
}

QString HtmlWriter::rowNumberCell(const QString& number, int /*width*/) {
    return html::rowNumberCell(number);
}

QString HtmlWriter::separatorLine(int /*lineWidth*/) const {
    return QStringLiteral("  <HR>");
}

void HtmlWriter::openRow() {
    // The start depends only on the row's parity: made once for each.
    const int parity = exporter.VisitedCount() % 2;
    // An empty string means not made yet, as dataRowStart returns at least the tag. Once made, a
    // start is kept for the writer's life, so the row colours must be settled before the first
    // row.
    QString& start = rowStarts_[parity];
    if (start.isEmpty())
        start = html::dataRowStart(exporter.HTML, parity);
    output.writeLine(start);
}

void HtmlWriter::closeRow() {
    output.writeLine(html::rowEnd());
}

void HtmlWriter::afterRows() {
    writeLines(html::tableEnd());
}

void HtmlWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    DocumentWriter::writeFooter(lines, exportDate.isEmpty() ? QString() : html::escape(exportDate));
}

void HtmlWriter::finishDocument() {
    writeLines(html::documentEnd());
}

} // namespace norvix::exporting
