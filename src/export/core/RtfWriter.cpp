/*
 * Turns an export into one RTF document with a single table. The constructor settles where the
 * cells end and prepares three row openings from that, so that a row costs one ready block plus
 * its cell texts. The calls must follow document order, because a group opened by one method is
 * closed by another: startDocument opens the document's group, afterRows opens a second one around
 * the footer, and finishDocument closes both. In the same way openHeaderRow and openRow open a
 * text group that closeRow ends.
 */
#include "RtfWriter.h"

#include "DocumentOutput.h"
#include "RtfText.h"
#include "mxExport.h"

namespace norvix::exporting {

namespace {

// The style sheet and the numbering levels that follow the paragraphs above the table.
constexpr const char* prologue[] = {
    "\\par \\pard\\plain\\cgrid\r\n",
    "{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}\r\n",
    "{\\*\\cs10 \\additive Default Paragraph Font;}}\r\n",
    "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}\r\n",
    "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n",
    "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}\r\n",
    "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta)}}\r\n",
    "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n",
    "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n",
    "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n",
    "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n",
    "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n",
};

// The page: A4 in landscape, in twips, so that the table's twelve columns have room.
constexpr int pageWidth = 16838;
constexpr int pageHeight = 11906;

constexpr const char* gridLines = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";

} // namespace

RtfWriter::RtfWriter(const TmxCustomExport& exporter, DocumentOutput& output)
    : DocumentWriter(exporter, output) {
    // The options and the screen resolution are read here once, so a later change to the cell
    // width, margins, grid lines or fonts does not reach the prepared rows.
    const TmxRTFOptions& options = exporter.DOC_RTF;
    // Every column of the source has its cell, also one that is not exported.
    const int cells =
        exporter.source()->ColumnCount() + (exporter.Options.testFlag(xoRowNumbers) ? 1 : 0);
    const int dotsPerInch = platform::display::current().logicalDotsPerInch();
    for (int k = 0; k < cells; ++k)
        cellPositions_.append(RTFCellPosition(k, options.CellWidth, dotsPerInch));
    // A table wider than the page between its margins is narrowed to it, each cell in
    // proportion: printed, the last columns would fall off the paper.
    const int printable = pageWidth - options.LeftMargin - options.RightMargin;
    // Margins that leave no width at all would give zero or negative positions, so the table then
    // keeps its full width.
    if (!cellPositions_.isEmpty() && cellPositions_.last() > printable && printable > 0) {
        // The widest position is copied first because the loop overwrites the last element too.
        // With 14000 twips printable and a widest position of 28000, a cell ending at 7000 moves
        // to 3500 and the last one lands exactly on 14000. The product is taken in 64 bits so that
        // it cannot overflow an int.
        const qint64 widest = cellPositions_.last();
        for (int& position : cellPositions_)
            position = int(qint64(position) * printable / widest);
    }
    // The row openings contain the cell positions, so they are built after the narrowing. The even
    // opening must exist before the odd one, which may be a copy of it.
    headerRowStart_ = rowStart(QStringLiteral(" \\clcbpat3"), true);
    evenRowStart_ = rowStart(QStringLiteral(" \\clcbpat4"), false);
    oddRowStart_ = exporter.DOC_RTF.Options.testFlag(roOddRowColoring)
                       ? rowStart(QStringLiteral(" \\clcbpat5"), false)
                       : evenRowStart_;
}

// Builds the constant front part of a row: the row definition, then the start of the text group
// with the font and colour of a header (\f1, \cf1) or a data row (\f2, \cf2). The group stays open
// for the cells that follow.
QByteArray RtfWriter::rowStart(const QString& shading, bool header) const {
    const TmxRTFOptions& options = exporter.DOC_RTF;
    QString start = QStringLiteral("\\trowd\\trgaph108\\trrh260\\trleft0");
    for (const int position : cellPositions_) {
        start += QLatin1String("\\clvertalc");
        if (options.Options.testFlag(roShowGridLines))
            start += QLatin1String(gridLines);
        // Borders and shading apply to the cell whose \cellx comes next, so they have to stand
        // before it and be repeated for each cell.
        start += shading;
        start += QLatin1String("\\cltxlrtb\\cellx");
        start += QString::number(position);
    }
    start += QLatin1String("\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright");
    const TmxRTFColors& fonts = options.CustomSettings;
    start += header
                 ? QStringLiteral(" {\\f1%1\\cf1\\cgrid0 ").arg(RTFFontAttributes(fonts.HeaderFont))
                 : QStringLiteral(" {\\f2%1\\cf2\\cgrid0 ").arg(RTFFontAttributes(fonts.TableFont));
    return start.toLatin1();
}

void RtfWriter::write(const QString& text) {
    // The pieces are ASCII (RTFText escapes everything else), which stands for itself.
    output.writeText(text);
}

// Opens the document's group and leaves it open. The numbers 0, 1 and 2 given to the fonts are the
// ones that \f refers to elsewhere, so the order of default, header and table font has to stay.
void RtfWriter::startDocument() {
    const TmxRTFOptions& options = exporter.DOC_RTF;
    const TmxRTFColors& fonts = options.CustomSettings;
    const platform::display::Display& screen = platform::display::current();
    // The code page of the escaped bytes, in the first group.
    QString start = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deftab720\r\n{\\fonttbl");
    start += RTFFontEntry(0, fonts.DefaultFont, screen);
    start += RTFFontEntry(1, fonts.HeaderFont, screen);
    start += RTFFontEntry(2, fonts.TableFont, screen);
    start += QLatin1String("}\r\n{\\colortbl");
    // The position in this list is the colour's number in the file, and it differs from the enum:
    // the header background comes before the table background. That makes \clcbpat3 the header's
    // shading, \clcbpat4 the even row's and \clcbpat5 the odd row's.
    for (const RTFColorRole role : {rcDefaultFont, rcHeaderFont, rcTableFont, rcHeaderBackground,
                                    rcTableBackground, rcOddRowBackground})
        start += RTFColorEntry(options, role);
    start += QStringLiteral("}\r\n\\margl%1\\margr%2\\margt%3\\margb%4")
                 .arg(options.LeftMargin)
                 .arg(options.RightMargin)
                 .arg(options.TopMargin)
                 .arg(options.BottomMargin);
    start += QStringLiteral("\\paperw%1\\paperh%2\\landscape").arg(pageWidth).arg(pageHeight);
    write(start);
}

// The prologue follows even when there are no lines, since it also carries the style sheet.
void RtfWriter::writeHeaderLines(const QStringList& lines) {
    for (const QString& line : lines)
        write(RTFParagraph(exporter.DOC_RTF.CustomSettings.DefaultFont, line));
    for (const char* piece : prologue)
        output.write(piece, qsizetype(qstrlen(piece)));
}

void RtfWriter::openHeaderRow() {
    output.write(headerRowStart_);
}

QString RtfWriter::headerRowNumberCell() {
    return QStringLiteral(" \\cell ");
}

void RtfWriter::closeHeaderRow() {
    closeRow();
}

void RtfWriter::writeHeaderSeparator(bool /*headerRowWritten*/) {}

// Appends one cell to the row's text, closing it with \cell; the number of cells appended has to
// match the positions in the row's definition.
void RtfWriter::appendCell(QString& row, const ExportCell& cell) {
    static constexpr QLatin1String alignmentWords[] = {
        QLatin1String(""), QLatin1String("\\ql "), QLatin1String("\\qr "), QLatin1String("\\qc ")};
    // Alignment 1 is left, 2 right and 3 centred. The range check keeps the index inside the
    // array, and 0 or an unknown value adds no word.
    if (exporter.Options.testFlag(xoUseAlignments) && cell.alignment > 0 && cell.alignment < 4)
        row += alignmentWords[cell.alignment];
    AppendRTFText(row, cell.text);
    row += QLatin1String("\\cell ");
}

QString RtfWriter::rowNumberCell(const QString& number, int /*width*/) {
    return RTFText(number) + QLatin1String("\\cell ");
}

// The parity of the exporter's visited count picks the shading. Without roOddRowColoring both
// openings hold the same bytes, so the choice has no effect.
void RtfWriter::openRow() {
    output.write(exporter.VisitedCount() % 2 != 0 ? oddRowStart_ : evenRowStart_);
}

void RtfWriter::writeRowText(const QString& text) {
    write(text);
}

// Ends the text group that the row's opening began and then the row itself; header and data rows
// share it.
void RtfWriter::closeRow() {
    static constexpr char rowEnd[] =
        "}\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}\r\n";
    output.write(rowEnd, qsizetype(sizeof rowEnd - 1));
}

// Leaves the table by a \pard without \intbl, so that the footer's paragraphs are not taken for
// cells. The brace opened here is closed by finishDocument.
void RtfWriter::afterRows() {
    static constexpr char tableEnd[] = "\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n";
    output.write(tableEnd, qsizetype(sizeof tableEnd - 1));
}

void RtfWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    const ExportFont& font = exporter.DOC_RTF.CustomSettings.DefaultFont;
    for (const QString& line : lines)
        write(RTFParagraph(font, line));
    if (!exportDate.isEmpty())
        write(RTFParagraph(font, exportDate));
}

// The first brace ends the group opened after the table, the second the whole document, so
// afterRows must have run before.
void RtfWriter::finishDocument() {
    output.write("}}", 2);
}

} // namespace norvix::exporting
