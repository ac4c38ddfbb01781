/*
 * Describes the screen and its fonts in the numbers a FontReport holds: dots per inch, family,
 * pitch and character set. reportFont() lets Qt match the request, then judges the matched font by
 * the raw bytes of its OS/2 table. The family comes from PANOSE, then from the family class, and
 * from the pitch when the table is too short for either.
 */
#include "ScreenDisplay.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>

#include <cmath>

namespace norvix::platform::display {

namespace {

// Offsets in the OS/2 table.
constexpr int familyClassOffset = 30;
constexpr int panoseOffset = 32;
constexpr int codePageRangeOffset = 78;

// Unsigned, so that bytes above 127 do not turn negative. There is no range check here: the two
// functions that take a whole table test its size before they read.
unsigned char byteAt(const QByteArray& table, int offset) {
    return static_cast<unsigned char>(table[offset]);
}

// PANOSE digits: the family kind, the serif style, the proportion.
constexpr int panoseLatinText = 2;
constexpr int panoseLatinHandWritten = 3;
constexpr int panoseLatinDecorative = 4;
constexpr int panoseLatinSymbol = 5;
constexpr int panoseMonospaced = 9;

int familyFromPanose(const QByteArray& os2) {
    const int kind = byteAt(os2, panoseOffset);
    const int serif = byteAt(os2, panoseOffset + 1);
    const int proportion = byteAt(os2, panoseOffset + 3);
    switch (kind) {
    case panoseLatinHandWritten:
        return familyScript;
    case panoseLatinDecorative:
    case panoseLatinSymbol:
        return familyDecorative;
    case panoseLatinText:
        // Tested before the serif style, so a monospaced face with serifs is familyModern: serif 7
        // with proportion 9 does not reach familyRoman.
        if (proportion == panoseMonospaced)
            return familyModern;
        if (serif >= 2 && serif <= 10) // cove to triangle: the serif styles
            return familyRoman;
        if (serif >= 11) // the sans styles, flared and rounded
            return familySwiss;
        // A serif digit of 0 or 1 settles nothing; -1 hands the choice to the family class.
        return -1;
    default:
        return -1;
    }
}

int familyFromFamilyClass(const QByteArray& os2) {
    // The high byte of the class field; the subclass in the byte after it is not read.
    switch (byteAt(os2, familyClassOffset)) {
    case 1: // old-style serifs
    case 2: // transitional
    case 3: // modern serifs
    case 4: // clarendon
    case 5: // slab
    case 7: // freeform
        return familyRoman;
    case 8:
        return familySwiss;
    case 9:  // ornamentals
    case 12: // symbolic
        return familyDecorative;
    case 10:
        return familyScript;
    default:
        return familyDontCare;
    }
}

bool holdsRomanianLetters(const QRawFont& font) {
    // One missing letter is enough to refuse the font. The s and t here are the cedilla forms, not
    // those with a comma below.
    for (const QChar letter : QStringView(u"ĂÂÎŞŢăâîşţ"))
        if (!font.supportsCharacter(letter))
            return false;
    return true;
}

} // namespace

int familyFromOs2Table(const QByteArray& os2) {
    if (os2.size() < panoseOffset + 10)
        return -1;
    const int family = familyFromPanose(os2);
    return family >= 0 ? family : familyFromFamilyClass(os2);
}

bool symbolFromOs2Table(const QByteArray& os2) {
    // The code-page range exists from version 1 of the table on; the version is a big-endian
    // number in the first two bytes.
    if (os2.size() < codePageRangeOffset + 4 || (byteAt(os2, 0) << 8 | byteAt(os2, 1)) < 1)
        return false;
    return (byteAt(os2, codePageRangeOffset) & 0x80) != 0; // bit 31: the symbol character set
}

int ScreenDisplay::logicalDotsPerInch() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the answer is 96; a fractional value is rounded, 95.6 to 96.
    return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

FontReport ScreenDisplay::reportFont(const FontRequest& request) const {
    QFont font(request.family);
    font.setPointSize(request.pointSize);
    font.setBold(request.bold);
    font.setItalic(request.italic);
    const QRawFont matched = QRawFont::fromFont(font);
    const QByteArray os2 = matched.fontTable("OS/2");

    FontReport report;
    int family = familyFromOs2Table(os2);
    const bool fixedPitch = QFontInfo(font).fixedPitch();
    // Reached when the font has no OS/2 table or a cut one: fontTable() then returns too few
    // bytes.
    if (family < 0)
        family = fixedPitch ? familyModern : familyDontCare;
    report.pitchAndFamily = family | (fixedPitch ? 0 : variablePitch);

    // A character set named in the request is reported back unchecked; the font is examined only
    // for defaultCharset.
    if (request.charset != defaultCharset)
        report.charset = request.charset;
    else if (symbolFromOs2Table(os2))
        report.charset = symbolCharset;
    else if (holdsRomanianLetters(matched))
        report.charset = eastEuropeCharset;
    else
        report.charset = ansiCharset;
    return report;
}

} // namespace norvix::platform::display
