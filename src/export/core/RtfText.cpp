/*
 * Turns settings and text into fragments of RTF: entries for the colour and font tables, font
 * attributes, paragraphs and cell edges. RTFColor is where a role gets its colour, from the fixed
 * table or from the custom settings. Font names and paragraph lines go through RTFText, which
 * returns plain text unchanged and leaves the rest to AppendRTFText. What comes out of the
 * escaping is ASCII only, since characters from 0x80 up are written as control words.
 */
#include "RtfText.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <array>

namespace norvix::exporting {

namespace {

// By template, the colours of the six roles, 0x00BBGGRR.
constexpr std::array<std::array<unsigned, 6>, 4> templateColors = {{
    {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x800000, 0x00FF80}, // rtStandard
    {0x000000, 0x0000FF, 0x000000, 0xFF0000, 0x000000, 0xFF8080}, // rtClassic
    {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x0000FF, 0x00FF80}, // rtColorful
    {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x808080, 0x80FF80}, // rtGray
}};

unsigned customColor(const TmxRTFColors& colors, RTFColorRole role) {
    switch (role) {
    case rcDefaultFont:
        return colors.DefaultFont.color;
    case rcHeaderFont:
        return colors.HeaderFont.color;
    case rcTableFont:
        return colors.TableFont.color;
    case rcTableBackground:
        return colors.TableBackground;
    case rcHeaderBackground:
        return colors.HeaderBackground;
    case rcOddRowBackground:
        return colors.TableOddBackground;
    }
    // Black, for a value that matches none of the cases.
    return 0;
}

platform::display::FontRequest requestOf(const ExportFont& font) {
    platform::display::FontRequest request;
    request.family = font.name;
    request.pointSize = font.pointSize();
    request.bold = font.bold;
    request.italic = font.italic;
    request.charset = font.charset;
    return request;
}

} // namespace

unsigned RTFColor(const TmxRTFOptions& options, RTFColorRole role) {
    // Must come before the lookup: the table has rows for the four fixed templates only, and
    // rtCustom would index past its end. The rows follow the order of TmxRTFColorTemplate and the
    // columns that of RTFColorRole, so a change to either enum has to be made in the table too.
    if (options.Template == rtCustom)
        return customColor(options.CustomSettings, role);
    return templateColors[size_t(options.Template)][size_t(role)];
}

QString RTFColorEntry(const TmxRTFOptions& options, RTFColorRole role) {
    const unsigned color = RTFColor(options, role);
    // Red is the lowest byte: 0x00FF80 gives \red128\green255\blue0;.
    return QStringLiteral("\\red%1\\green%2\\blue%3;")
        .arg(color & 0xFF)
        .arg((color >> 8) & 0xFF)
        .arg((color >> 16) & 0xFF);
}

QString RTFFamilyWord(int pitchAndFamily) {
    // The high four bits hold the family; the low ones, the pitch, are masked off.
    switch (pitchAndFamily & 0xF0) {
    case platform::display::familyDontCare:
        return QStringLiteral("fdontcare");
    case platform::display::familySwiss:
        return QStringLiteral("fswiss");
    case platform::display::familyModern:
        return QStringLiteral("fmodern");
    case platform::display::familyScript:
        return QStringLiteral("fscript");
    case platform::display::familyDecorative:
        return QStringLiteral("fdecorative");
    default: // also familyRoman
        return QStringLiteral("froman");
    }
}

QString RTFFontEntry(int n, const ExportFont& font, const platform::display::Display& display) {
    // Only the family word is taken from the report. The font's name is the last argument put into
    // the entry, so a "%" and digit in it cannot be replaced by a later one.
    const platform::display::FontReport report = display.reportFont(requestOf(font));
    // The character set is the one the text's bytes are in, whatever the display has for the
    // font: a reader takes the bytes in the font's character set, and a Western one shows
    // the Romanian letters wrong.
    return QStringLiteral("{\\f%1\\%2\\fcharset%3 %4;}")
        .arg(n)
        .arg(RTFFamilyWord(report.pitchAndFamily))
        .arg(platform::display::eastEuropeCharset)
        .arg(RTFText(font.name));
}

QString RTFFontAttributes(const ExportFont& font) {
    // \fs counts half points: 8 points give \fs16.
    QString attributes = QStringLiteral("\\fs%1").arg(2 * font.pointSize());
    if (font.bold)
        attributes += QLatin1String("\\b");
    if (font.italic)
        attributes += QLatin1String("\\i");
    if (font.underline)
        attributes += QLatin1String("\\ul");
    if (font.strikeOut)
        attributes += QLatin1String("\\strike");
    return attributes;
}

QString RTFParagraph(const ExportFont& defaultFont, QStringView line) {
    // \pard\plain drops the formatting of whatever came before. The blank after \cf0 ends the
    // control word; without it a line starting with a digit would be read as part of the colour
    // number.
    return QStringLiteral("\\par \\pard\\plain\\f0%1\\cf0 %2\r\n")
        .arg(RTFFontAttributes(defaultFont), RTFText(line));
}

// The right edge of cell k, counted from 0, rounded to the nearest whole number with halves going
// to the even one. At 96 dots per inch and k = 0, a width of 12 gives 12.5 and stays at 12, while
// 36 gives 37.5 and becomes 38. The resolution must not be zero.
int RTFCellPosition(int k, int cellWidth, int dotsPerInch) {
    // 1LL makes the whole product 64 bits wide, so it does not overflow an int.
    const long long numerator = (k + 1LL) * 100 * cellWidth;
    long long quotient = numerator / dotsPerInch;
    const long long twiceRemainder = 2 * (numerator % dotsPerInch);
    if (twiceRemainder > dotsPerInch || (twiceRemainder == dotsPerInch && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

namespace {

// Has to reject each character that AppendRTFText writes differently, because runs of plain
// characters are copied without a further look.
bool plainChar(QChar c) {
    return c.unicode() < 0x80 && c != u'\\' && c != u'{' && c != u'}' && c != u'\r' && c != u'\n' &&
           c != u'\t';
}

bool plainText(QStringView text) {
    return std::all_of(text.begin(), text.end(), plainChar);
}

} // namespace

QString RTFText(const QString& text) {
    // Plain text is returned as the shared string, without a copy. The conversion to a view picks
    // the other overload; without it this function would call itself.
    return plainText(text) ? text : RTFText(QStringView(text));
}

QString RTFText(QStringView text) {
    if (plainText(text))
        return text.toString();
    QString escaped;
    AppendRTFText(escaped, text);
    return escaped;
}

void AppendRTFText(QString& out, QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    if (plainText(text)) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype plain = i;
        while (plain < text.size() && plainChar(text[plain]))
            ++plain;
        if (plain > i) {
            out += text.mid(i, plain - i);
            // One short of the run's end, since the loop's own step adds the one.
            i = plain - 1;
            continue;
        }
        const QChar c = text[i];
        const char16_t code = c.unicode();
        if (code == u'\\' || code == u'{' || code == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (code == u'\r' || code == u'\n') {
            // The blank ends the control word and is not shown; CR LF gives a single \line.
            out += QLatin1String("\\line ");
            if (code == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (code == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (code < 0x80) {
            out += c;
        } else {
            // The character itself for readers of Unicode, then its byte in the document's
            // code page for those that skip \u (one character, as \uc1 has it by default).
            char piece[16];
            // The longest piece, a minus sign with five digits and the byte's four characters,
            // takes 12 of the 16. A character beyond U+FFFF arrives as two surrogates, and each
            // gets its own piece.
            char* at = piece;
            *at++ = '\\';
            *at++ = 'u';
            int number = static_cast<short>(code);
            if (number < 0) {
                *at++ = '-';
                number = -number;
            }
            char digits[8];
            int count = 0;
            do {
                // The digits come out lowest first and are copied in reverse below.
                digits[count++] = char('0' + number % 10);
                number /= 10;
            } while (number != 0);
            while (count > 0)
                *at++ = digits[--count];
            if (const auto byte = static_cast<unsigned char>(platform::codepage::encodeChar(c))) {
                *at++ = '\\';
                *at++ = '\'';
                *at++ = hex[byte >> 4];
                *at++ = hex[byte & 0xF];
            } else {
                *at++ = '?';
            }
            // The length is given because the piece has no terminating zero.
            out += QLatin1String(piece, at - piece);
        }
    }
}

} // namespace norvix::exporting
