#pragma once

#include <QString>
#include <QStringView>

// Padding and quoting of cell texts for the plain and delimited text exports (fixed-width
// text, the clipboard, CSV) and the interchange formats that quote the same way.
namespace norvix::exporting {

// `text` followed by spaces up to `width` characters; unchanged when it is not shorter.
QString PadRight(QStringView text, qsizetype width);

// `text` preceded by spaces up to `width` characters; unchanged when it is not shorter.
QString PadLeft(QStringView text, qsizetype width);

// `text` centred in `width` characters; unchanged when it is not shorter. With L the text's
// length, width / 2 - L / 2 spaces follow it and the rest precede it, so an odd space falls
// before the text.
QString PadCenter(QStringView text, qsizetype width);

// The same, appended to `out`: for a row built cell by cell.
void AppendPadRight(QString& out, QStringView text, qsizetype width);
void AppendPadLeft(QString& out, QStringView text, qsizetype width);
void AppendPadCenter(QString& out, QStringView text, qsizetype width);

// `count` copies of `character`; empty for a count of 0 or less.
QString RepeatChar(QChar character, qsizetype count);

// `text` with every double quote doubled, enclosed in double quotes when `always` is set or
// when it holds a space, a comma or a line break (CR or LF). A line break is quoted so that a
// reader of the file cannot take it for the end of the row.
QString QuoteText(QStringView text, bool always);
// The same, appended to `out`.
void AppendQuoteText(QString& out, QStringView text, bool always);

} // namespace norvix::exporting
