#pragma once

#include "HtmlOptions.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The lines and cells of the HTML export page. Every text that comes from the data or the
// settings (cell values, captions, the title, link targets) is escaped, so that a value holding
// "<", "&" or a double quote shows as written and no markup from the data runs in the browser.
namespace norvix::exporting::html {

// `text` with "&", "<", ">" and the double quote replaced by their entities; safe both as
// element content and as a double-quoted attribute value.
QString escape(const QString& text);
// The same, appended to `out`.
void appendEscaped(QString& out, QStringView text);

// A cell's text, escaped, with each line break (CR LF, CR or LF) shown as <BR> and followed by
// CR LF, appended to `out`.
void appendCellText(QString& out, QStringView text);

// From "<HTML>" to the body's font, in the order the page starts with.
QStringList documentStart(const TmxHTMLOptions& options);

// The table font, the table opening and the start of the header row (written also when no
// header row follows).
QStringList tableOpening(const TmxHTMLOptions& options);

// " ALIGN=\"...\" " for the alignment codes 1 (left), 2 (right) and 3 (centre); empty for 0.
QString alignAttribute(int alignment);

// " WIDTH=\"...\"" for a column-width entry; empty when the column has none.
QString widthAttribute(const QString* widthEntry);

// What a cell shows: with hoAutoLink a value that names an address becomes a link to the
// whole value, showing the cell text; "&nbsp;" for an empty cell. `cellText` is the value's
// text as the column shows it (cut when the export cuts long values), `value` the whole one.
QString cellContent(const TmxHTMLOptions& options, const QString& cellText, const QString& value);
// The same, appended to `out`.
void appendCellContent(QString& out, const TmxHTMLOptions& options, const QString& cellText,
                       const QString& value);

QString headerCell(const TmxHTMLOptions& options, const QString& width, const QString& align,
                   QStringView content);
QString dataCell(const QString& width, const QString& align, QStringView content);
// The data cell of cellContent(options, cellText, value), appended to `out`.
void appendDataCell(QString& out, const TmxHTMLOptions& options, const QString& width,
                    const QString& align, const QString& cellText, const QString& value);
QString rowNumberCell(const QString& number);
QString headerRowNumberCell();

// The start of a data row: in the odd-row colour for the second, fourth, ... visited record
// when hoOddRowColoring is on.
QString dataRowStart(const TmxHTMLOptions& options, qint64 visitedCount);
QString rowEnd();

// After the last row, before the footer: the table and its font closed.
QStringList tableEnd();

// The body's font, the body and the page closed.
QStringList documentEnd();

} // namespace norvix::exporting::html
