#include "Excel97Workbook.h"

#include "DocumentOutput.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace norvix::exporting {

namespace {

constexpr std::uint16_t beginRecord = 0x0809;
constexpr std::uint16_t endRecord = 0x000A;
// Right after each beginning record: LibreOffice passes over the first record that follows one.
constexpr std::uint16_t interfaceRecord = 0x00E1;
constexpr std::uint16_t sheetOptionsRecord = 0x0081;
constexpr std::uint16_t codePageRecord = 0x0042;
constexpr std::uint16_t windowRecord = 0x003D;
constexpr std::uint16_t dateSystemRecord = 0x0022;
constexpr std::uint16_t fontRecord = 0x0031;
constexpr std::uint16_t formatRecord = 0x00E0; // the cell formats ("extended formats")
constexpr std::uint16_t styleRecord = 0x0293;
constexpr std::uint16_t sheetRecord = 0x0085;
constexpr std::uint16_t headerRecord = 0x0014;
constexpr std::uint16_t footerRecord = 0x0015;
constexpr std::uint16_t protectionRecord = 0x0012;
constexpr std::uint16_t columnRecord = 0x007D;
constexpr std::uint16_t dimensionsRecord = 0x0200;
constexpr std::uint16_t blankRecord = 0x0201;
constexpr std::uint16_t numberRecord = 0x0203;
constexpr std::uint16_t labelRecord = 0x0204;
constexpr std::uint16_t integerRecord = 0x027E; // a number in 30 bits
constexpr std::uint16_t sheetWindowRecord = 0x023E;

constexpr std::uint16_t unicodeCodePage = 1200;
constexpr int dimensionsLength = 14;
constexpr std::uint16_t automaticColour = 0x40; // the system's window text
// A record holds at most this many bytes after its type and length.
constexpr qsizetype recordRoom = 8224;
constexpr qsizetype labelPrefix = 6 + 3; // the cell's place and format, the text's length and kind

// Fifteen formats of the built-in styles and the default cell format come first, as every
// reader expects; the sheet's own cell formats follow, one for every style and for a text on
// several lines.
constexpr int builtinFormats = 16;
constexpr int defaultCellFormat = 15;

std::uint16_t formatIndex(Excel97Workbook::Style style, bool lines) {
    return std::uint16_t(builtinFormats +
                         ((style.font * 4 + style.alignment) * 2 + (style.borders ? 1 : 0)) * 2 +
                         (lines ? 1 : 0));
}

bool fitsBytes(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// The length and the text's characters, one byte each when every one fits a byte (Latin-1),
// else two; at most `limit` characters.
std::string unicodeText(QStringView text, int lengthBytes, qsizetype limit) {
    const QStringView kept = text.left(limit);
    const bool bytes = fitsBytes(kept);
    std::string out(size_t(lengthBytes + 1 + kept.size() * (bytes ? 1 : 2)), '\0');
    if (lengthBytes == 1)
        out[0] = char(kept.size());
    else
        put16(out.data(), std::uint16_t(kept.size()));
    out[size_t(lengthBytes)] = char(bytes ? 0 : 1);
    char* chars = out.data() + lengthBytes + 1;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (bytes)
            chars[i] = char(kept[i].unicode());
        else
            put16(chars + 2 * i, kept[i].unicode());
    }
    return out;
}

} // namespace

Excel97Workbook::Excel97Workbook(DocumentOutput& output)
    : container_(output, QStringLiteral("Workbook")) {}

char* Excel97Workbook::record(std::uint16_t type, std::uint16_t length) {
    const size_t at = pending_.size();
    pending_.resize(at + 4 + length);
    char* out = pending_.data() + at;
    put16(out, type);
    put16(out + 2, length);
    return out + 4;
}

void Excel97Workbook::flush(bool always) {
    if (pending_.empty() || (!always && pending_.size() < 256 * 1024))
        return;
    container_.append(pending_.data(), qsizetype(pending_.size()));
    pending_.clear();
}

void Excel97Workbook::start(const Settings& settings) {
    const auto begin = [&](std::uint16_t kind) {
        char* out = record(beginRecord, 16);
        put16(out, 0x0600); // the version of Excel 97 and later
        put16(out + 2, kind);
        put16(out + 4, 0x0DBB); // the build and year of the writing program, as Excel's own
        put16(out + 6, 0x07CC);
        put32(out + 12, 6); // the oldest version that reads the file
    };
    begin(0x0005); // the workbook
    put16(record(interfaceRecord, 2), unicodeCodePage);
    put16(record(codePageRecord, 2), unicodeCodePage);
    {
        char* out = record(windowRecord, 18);
        put16(out + 4, 0x4000); // the window's size
        put16(out + 6, 0x2000);
        put16(out + 8, 0x0038); // scroll bars and sheet tabs shown
        put16(out + 14, 1);     // one sheet selected
        put16(out + 16, 600);   // the tabs' share of the scroll bar, in thousandths
    }
    put16(record(dateSystemRecord, 2), 0); // dates counted from 1900

    // The three fonts, and the first once more: a fourth font is expected before any other,
    // and the index 4 is never used.
    for (int i = 0; i < 4; ++i) {
        const ExportFont& font = settings.fonts[size_t(i < 3 ? i : 0)];
        const std::string name = unicodeText(font.name, 1, 255);
        char* out = record(fontRecord, std::uint16_t(14 + name.size()));
        put16(out, std::uint16_t(std::clamp(font.pointSize(), 1, 409) * 20));
        // Bold also in the lowest bit, where the older versions had it and some readers look.
        put16(out + 2, std::uint16_t((font.bold ? 0x01 : 0) | (font.italic ? 0x02 : 0) |
                                     (font.strikeOut ? 0x08 : 0)));
        put16(out + 4, 0x7FFF); // the automatic colour
        put16(out + 6, font.bold ? 700 : 400);
        out[10] = char(font.underline ? 1 : 0);
        out[12] = char(std::clamp(font.charset, 0, 255));
        std::memcpy(out + 14, name.data(), name.size());
    }

    // `own`: the format says its font, alignment, borders, pattern and protection itself rather
    // than take the normal style's.
    const auto cellFormat = [&](bool isStyle, bool own, int font, int alignment, bool borders,
                                bool lines) {
        char* out = record(formatRecord, 20);
        put16(out, std::uint16_t(font));
        // Locked, as a new cell is; a style is its own parent, a cell's is the normal style.
        put16(out + 4, isStyle ? 0xFFF5 : 0x0001);
        out[6] = char(alignment | (lines ? 0x08 : 0) | 0x20); // at the bottom of its row
        out[9] = char(own ? 0xF8 : 0);
        if (borders) {
            // Thin lines on the four sides, in the automatic colour.
            put32(out + 10, 0x1111u | std::uint32_t(automaticColour) << 16 |
                                std::uint32_t(automaticColour) << 23);
            put32(out + 14, std::uint32_t(automaticColour) | std::uint32_t(automaticColour) << 7);
        }
        put16(out + 18, 0x40 | 0x41 << 7); // the pattern's automatic colours
    };
    for (int i = 0; i < defaultCellFormat; ++i)
        cellFormat(true, false, 0, 0, false, false);
    cellFormat(false, false, 0, 0, false, false);
    for (std::uint8_t font = 0; font < 3; ++font)
        for (int alignment = General; alignment <= Right; ++alignment)
            for (const bool borders : {false, true})
                for (const bool lines : {false, true})
                    cellFormat(false, true, font, alignment, borders, lines);
    {
        char* out = record(styleRecord, 4);
        put16(out, 0x8000); // the built-in normal style, of the first format
        out[3] = char(0xFF);
    }
    const std::string sheetName = unicodeText(settings.sheetName, 1, 31);
    char* sheet = record(sheetRecord, std::uint16_t(6 + sheetName.size()));
    const size_t sheetOffsetAt = size_t(sheet - pending_.data());
    std::memcpy(sheet + 6, sheetName.data(), sheetName.size());
    record(endRecord, 0);
    // The sheet starts right after the workbook's records, none of which is out yet.
    put32(pending_.data() + sheetOffsetAt, std::uint32_t(pending_.size()));

    begin(0x0010); // the sheet
    // Outline symbols below and right, page breaks shown: Excel's defaults.
    put16(record(sheetOptionsRecord, 2), 0x04C1);
    // Both, as Excel writes them: an empty one without its text.
    const auto pageText = [&](std::uint16_t type, const QString& text) {
        const std::string bytes = text.isEmpty() ? std::string() : unicodeText(text, 2, 255);
        std::memcpy(record(type, std::uint16_t(bytes.size())), bytes.data(), bytes.size());
    };
    pageText(headerRecord, settings.header);
    pageText(footerRecord, settings.footer);
    if (settings.margins) {
        const double margins[] = {settings.leftMargin, settings.rightMargin, settings.topMargin,
                                  settings.bottomMargin};
        for (std::uint16_t i = 0; i < 4; ++i)
            putDouble(record(std::uint16_t(0x0026 + i), 8), margins[i]);
    }
    if (settings.protectedSheet)
        put16(record(protectionRecord, 2), 1);
    if (settings.columnWidth > 0) {
        char* out = record(columnRecord, 12);
        put16(out + 2, columns - 1);
        put16(out + 4, std::uint16_t(std::min(settings.columnWidth, 255) * 256));
        put16(out + 6, defaultCellFormat);
    }
    dimensionsAt_ = container_.streamSize() + pending_.size();
    record(dimensionsRecord, dimensionsLength);
}

char* Excel97Workbook::cell(std::uint16_t type, std::uint16_t length, int row, int column,
                            std::uint16_t format) {
    if (firstRow_ < 0 || row < firstRow_)
        firstRow_ = row;
    lastRow_ = std::max(lastRow_, row);
    if (firstColumn_ < 0 || column < firstColumn_)
        firstColumn_ = column;
    lastColumn_ = std::max(lastColumn_, column);
    char* out = record(type, length);
    put16(out, std::uint16_t(row));
    put16(out + 2, std::uint16_t(column));
    put16(out + 4, format);
    return out + 6;
}

void Excel97Workbook::blank(int row, int column, Style style) {
    cell(blankRecord, 6, row, column, formatIndex(style, false));
    flush(false);
}

void Excel97Workbook::number(int row, int column, double value, Style style) {
    const std::uint16_t format = formatIndex(style, false);
    // A whole number of 30 bits goes in the short record.
    if (value >= -(1 << 29) && value < (1 << 29) && value == double(qint32(value)) &&
        !(value == 0 && std::signbit(value))) {
        put32(cell(integerRecord, 10, row, column, format),
              std::uint32_t(qint32(value)) << 2 | 0x02);
    } else {
        putDouble(cell(numberRecord, 14, row, column, format), value);
    }
    flush(false);
}

void Excel97Workbook::text(int row, int column, QStringView text, Style style) {
    // The length once every line break is one LF, and whether each character fits a byte.
    qsizetype length = 0;
    bool bytes = true;
    bool lines = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        ++length;
        bytes = bytes && c <= 0xFF;
        lines = lines || c == u'\n' || c == u'\r';
    }
    const qsizetype limit = (recordRoom - labelPrefix) / (bytes ? 1 : 2);
    if (length > limit)
        length = limit;
    const qsizetype size = length * (bytes ? 1 : 2);
    char* out = cell(labelRecord, std::uint16_t(labelPrefix + size), row, column,
                     formatIndex(style, lines));
    put16(out, std::uint16_t(length));
    out[2] = char(bytes ? 0 : 1);
    char* chars = out + 3;
    qsizetype written = 0;
    for (qsizetype i = 0; written < length; ++i) {
        char16_t c = text[i].unicode();
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            c = u'\n';
        }
        if (bytes) {
            chars[written] = char(c);
        } else {
            // A pair of surrogates is never cut in two.
            if (written + 1 == length && QChar::isHighSurrogate(c))
                c = u' ';
            put16(chars + 2 * written, c);
        }
        ++written;
    }
    flush(false);
}

void Excel97Workbook::finish() {
    {
        char* out = record(sheetWindowRecord, 18);
        // Grid lines, row and column headings, zeros and outline symbols shown, the sheet
        // selected, in the normal view.
        put16(out, 0x06B6);
        put16(out + 6, automaticColour);
    }
    record(endRecord, 0);
    flush(true);

    char used[dimensionsLength] = {};
    if (lastRow_ >= 0) {
        put32(used, std::uint32_t(firstRow_));
        put32(used + 4, std::uint32_t(lastRow_ + 1));
        put16(used + 8, std::uint16_t(firstColumn_));
        put16(used + 10, std::uint16_t(lastColumn_ + 1));
    }
    container_.overwrite(dimensionsAt_ + 4, used, dimensionsLength);
    container_.finish();
}

} // namespace norvix::exporting
