#pragma once

#include "RtfOptions.h"

#include "platform/Display.h"

#include <QString>
#include <QStringView>

// The pieces of an RTF document, each as the ASCII text that goes into the file.
namespace norvix::exporting {

// The six colours of a document, by role.
enum RTFColorRole {
    rcDefaultFont = 0,
    rcHeaderFont = 1,
    rcTableFont = 2,
    rcTableBackground = 3,
    rcHeaderBackground = 4,
    rcOddRowBackground = 5,
};

// The colour of `role` in the options' template; rtCustom takes the custom settings.
unsigned RTFColor(const TmxRTFOptions& options, RTFColorRole role);

// "\redR\greenG\blueB;" of the role's colour, its bytes taken as they stand.
QString RTFColorEntry(const TmxRTFOptions& options, RTFColorRole role);

// The entry of font `n` in the font table, with the family that `display` reports for it and
// the Central European character set (238) of the document's bytes.
QString RTFFontEntry(int n, const ExportFont& font, const platform::display::Display& display);

// The family word of a font as the display reports it: "fswiss".
QString RTFFamilyWord(int pitchAndFamily);

// "\fsN" with N twice the size in points, then "\b", "\i", "\ul", "\strike" as the font has them.
QString RTFFontAttributes(const ExportFont& font);

// The paragraph of one line of text above or below the table.
QString RTFParagraph(const ExportFont& defaultFont, QStringView line);

// Where cell `k` (from 0) of a row ends, in twips, on a screen of `dotsPerInch`: the rounded
// value, halves to even, of (k + 1) * 100 / dotsPerInch * cellWidth.
int RTFCellPosition(int k, int cellWidth, int dotsPerInch);

// A value, caption or line as document text: a backslash or brace is escaped, a line break
// (CR LF, CR or LF) becomes \line and a TAB \tab, and a character above 127 becomes \uN (its
// Unicode value) followed by \'hh of its Windows-1250 byte, or by ? when the code page lacks it.
QString RTFText(QStringView text);
// The same, giving `text` itself when nothing in it needs escaping.
QString RTFText(const QString& text);
// The same, appended to `out`.
void AppendRTFText(QString& out, QStringView text);

} // namespace norvix::exporting
