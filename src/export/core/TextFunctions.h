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
// when it holds a space, a comma, a line break (CR or LF) or a double quote. A line break is
// quoted so that a reader of the file cannot take it for the end of the row, and a double quote
// so that the reader undoes its doubling: a doubled quote outside quotes stands for two.
QString QuoteText(QStringView text, bool always);
// The same, appended to `out`.
void AppendQuoteText(QString& out, QStringView text, bool always);

// `text` as a field of text whose fields are parted by `separator`, as spreadsheets write
// and read it: enclosed in double quotes, every double quote doubled, when it holds a double
// quote, the separator or a line break, or begins or ends with a blank; as it stands otherwise.
void AppendDelimitedField(QString& out, QStringView text, QChar separator);

// `text` with each line break (CR LF, CR or LF) made one blank, appended to `out`: for a
// format whose row is one line.
void AppendOnOneLine(QString& out, QStringView text);
// Whether `text` holds a CR or an LF.
bool HasLineBreak(QStringView text);

} // namespace norvix::exporting
