/*
 * Default parts of a format whose document is a list of lines. Header and footer lines go out one
 * by one as given, while a row's text is parted at its line breaks by the output. Separator lines
 * come from the exporter, and an empty one is left out rather than written as a blank line.
 */
#include "DocumentWriter.h"

#include "DocumentOutput.h"
#include "mxExport.h"

namespace norvix::exporting {

void DocumentWriter::writeHeaderLines(const QStringList& lines) {
    writeLines(lines);
}

void DocumentWriter::writeHeaderSeparator(bool /*headerRowWritten*/) {
    const QString line = exporter.SeparatorLine(true);
    if (!line.isEmpty())
        output.writeLine(line);
}

QString DocumentWriter::rowNumberCell(const QString& number, int /*width*/) {
    return number;
}

void DocumentWriter::writeRowText(const QString& text) {
    output.writeLinesOf(text);
}

void DocumentWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    const QString separator = exporter.SeparatorLine(false);
    if (!separator.isEmpty())
        output.writeLine(separator);
    writeLines(lines);
    if (!exportDate.isEmpty())
        output.writeLine(exportDate);
}

void DocumentWriter::writeLines(const QStringList& lines) {
    for (const QString& line : lines)
        output.writeLine(line);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
        if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // After a break at the very end start equals size, so no empty last line is added.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

} // namespace norvix::exporting
