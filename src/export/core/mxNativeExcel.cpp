/*
 * Builds the spreadsheet as a run of records in a byte buffer, each made of a 16-bit type, a
 * 16-bit length and that many bytes of body. StartFile writes the opening records, the Write
 * methods append one record each through beginRecord, and FinishFile closes the stream before
 * SaveToFile puts it on disk. Cell methods share cellPrefix, which stamps the cursor position and
 * the current format and then moves the cursor. A record begun after FinishFile drops the finished
 * buffer and starts a new file.
 */
#include "mxNativeExcel.h"

#include "ExportTypes.h"
#include "platform/CodePage.h"
#include "platform/DateFormat.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>

namespace norvix::exporting {

namespace {

constexpr std::uint16_t blankRecord = 0x0001;
constexpr std::uint16_t integerRecord = 0x0002;
constexpr std::uint16_t numberRecord = 0x0003;
constexpr std::uint16_t labelRecord = 0x0004;
constexpr std::uint16_t boolErrRecord = 0x0005;
constexpr std::uint16_t endOfFileRecord = 0x000A;
constexpr std::uint16_t protectionRecord = 0x0012;
constexpr std::uint16_t headerRecord = 0x0014;
constexpr std::uint16_t footerRecord = 0x0015;
constexpr std::uint16_t columnWidthRecord = 0x0024;
constexpr std::uint16_t fontRecord = 0x0031;
// Two bytes of row, two of column and three of format bits open every cell record; cellPrefix
// writes exactly these.
constexpr int prefixLength = 7;

struct BoolErrBytes {
    std::uint8_t value;
    std::uint8_t isError;
};

// WriteBoolErr indexes this table with TmxExcelBoolErr, so the rows must keep the order of that
// enum. The flag tells a Boolean from an error with the same value byte: beFalse is {0, 0} and
// beNull is {0x00, 1}.
constexpr BoolErrBytes boolErrBytes[] = {
    {1, 0}, {0, 0}, {0x00, 1}, {0x07, 1}, {0x0F, 1}, {0x17, 1}, {0x1D, 1}, {0x24, 1}, {0x2A, 1},
};

} // namespace

// The member defaults are already in place here, so a new object holds the opening records of a
// bvBIFF5 file.
TmxNativeExcel::TmxNativeExcel() {
    StartFile();
}

void TmxNativeExcel::SetFileName(const QString& name) {
    if (name == fileName_)
        return;
    // Only a dot after the last separator starts an extension. In "a.b/report" the dot is at 1 and
    // the separator at 3, so the name becomes "a.b/report.XLS", while "report.txt" becomes
    // "report.XLS". An extension that is already .xls keeps its case.
    const qsizetype folderEnd =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > folderEnd;
    if (hasExtension && name.mid(dot).compare(QLatin1String(".XLS"), Qt::CaseInsensitive) == 0)
        fileName_ = name;
    else
        fileName_ = (hasExtension ? name.left(dot) : name) + QStringLiteral(".XLS");
}

// Changing the version discards every record written so far, so it has to be chosen before the
// content.
void TmxNativeExcel::SetBIFF(TmxBIFFVersion version) {
    if (version == biff_)
        return;
    biff_ = version;
    StartFile();
}

// Rows count from 1. A row outside 1 to LastRow is ignored without an error and the cursor stays
// where it was.
void TmxNativeExcel::SetRow(int row) {
    if (row != row_ && row != 0 && row > 0 && row <= LastRow)
        row_ = row;
}

void TmxNativeExcel::SetColumn(int column) {
    if (column != column_ && column > 0 && column <= LastColumn)
        column_ = column;
}

// Font 0 is the default and the others are numbered in the order WriteFont wrote them, so a font
// must be written before it can be made active.
void TmxNativeExcel::SetActiveFont(int font) {
    if (font != activeFont_ && font >= 0 && font <= fonts_)
        activeFont_ = font;
}

void TmxNativeExcel::StartFile() {
    // Cleared before the first beginRecord below, which calls StartFile while finished_ is set and
    // would otherwise recurse without end. The cursor and the format settings are left as they
    // are.
    finished_ = false;
    fonts_ = 0;
    buffer_.clear();
    static constexpr std::uint16_t beginTypes[] = {0x0009, 0x0209, 0x0409, 0x0809};
    if (biff_ == bvBIFF2) {
        beginRecord(beginTypes[biff_], 4);
        put16(0x0200);
        put16(0x0010);
    } else {
        beginRecord(beginTypes[biff_], 6);
        put16(0x0200);
        put16(0x0010);
        put16(0);
    }
    // The dimensions come before any cell is known, so they declare the whole sheet instead of the
    // area used. The length must match the fields that follow: four of two bytes for bvBIFF2, five
    // for the later versions.
    beginRecord(biff_ == bvBIFF2 ? 0x0000 : 0x0200, biff_ == bvBIFF2 ? 8 : 10);
    put16(0);
    put16(LastRow);
    put16(0);
    put16(LastColumn);
    if (biff_ != bvBIFF2)
        put16(0);
}

// The buffer stays readable after this; the mark only makes the next record start a new file.
void TmxNativeExcel::FinishFile() {
    beginRecord(endOfFileRecord, 0);
    finished_ = true;
}

// Writes the buffer as it stands and adds no end-of-file record, so FinishFile has to be called
// first.
void TmxNativeExcel::SaveToFile() const {
    platform::ReplacingFile file(fileName_);
    const auto fail = [this](const QString& why) {
        return ExportError(QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                               .arg(QDir::toNativeSeparators(fileName_), why));
    };
    if (!file.open())
        throw fail(file.failure());
    // A short write counts as a failure too, and commit is reached only once the whole buffer has
    // been accepted.
    if (file.file().write(buffer_) != buffer_.size())
        throw fail(platform::fileErrorText(file.file()));
    if (!file.commit())
        throw fail(file.failure());
}

// The caller must append exactly `length` bytes afterwards, because a reader finds the next record
// by that count.
void TmxNativeExcel::beginRecord(std::uint16_t type, std::uint16_t length) {
    if (finished_)
        StartFile();
    put16(type);
    put16(length);
}

// The pointer holds only until the buffer grows again, since a resize may move the bytes. Fill the
// room before the next put or extend.
char* TmxNativeExcel::extend(qsizetype size) {
    const qsizetype at = buffer_.size();
    buffer_.resize(at + size);
    return buffer_.data() + at;
}

void TmxNativeExcel::put8(std::uint8_t value) {
    buffer_.append(char(value));
}

// Low byte first, whatever the machine's own order: 0x0209 goes out as 09 02.
void TmxNativeExcel::put16(std::uint16_t value) {
    char* out = extend(2);
    out[0] = char(value & 0xFF);
    out[1] = char(value >> 8);
}

void TmxNativeExcel::putDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    char* out = extend(8);
    for (int byte = 0; byte < 8; ++byte)
        out[byte] = char((bits >> (8 * byte)) & 0xFF);
}

// The length goes into a single byte, so callers cut the text to 255 bytes beforehand; 256 would
// be stored as 0.
void TmxNativeExcel::putText(const QByteArray& bytes) {
    put8(std::uint8_t(bytes.size()));
    buffer_.append(bytes);
}

// Keeps the text up to its first null character, then at most 255 bytes of it in the code page.
QByteArray TmxNativeExcel::limitedText(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    QByteArray bytes =
        platform::codepage::encode(zero < 0 ? QStringView(text) : QStringView(text).left(zero));
    bytes.truncate(255);
    return bytes;
}

// A null font, or one after the fourth, is skipped and leaves the font count unchanged.
void TmxNativeExcel::WriteFont(const ExportFont* font) {
    if (font == nullptr || fonts_ >= 4)
        return;
    const QByteArray name = platform::codepage::encode(font->name).left(255);
    // The 5 bytes beside the name are two of height, two of style flags and one of name length.
    // Height is in twentieths of a point, so 10 points gives 200; bold with underline gives flags
    // 1 | 4 = 5.
    beginRecord(fontRecord, std::uint16_t(name.size() + 5));
    put16(std::uint16_t(font->pointSize() * 20));
    put16(std::uint16_t((font->bold ? 1 : 0) | (font->italic ? 2 : 0) | (font->underline ? 4 : 0) |
                        (font->strikeOut ? 8 : 0)));
    putText(name);
    ++fonts_;
}

void TmxNativeExcel::WriteHeader(const QString& text) {
    const QByteArray bytes = limitedText(text);
    beginRecord(headerRecord, std::uint16_t(bytes.size() + 1));
    putText(bytes);
}

void TmxNativeExcel::WriteFooter(const QString& text) {
    const QByteArray bytes = limitedText(text);
    beginRecord(footerRecord, std::uint16_t(bytes.size() + 1));
    putText(bytes);
}

void TmxNativeExcel::margin(std::uint16_t type, double inches) {
    beginRecord(type, 8);
    putDouble(inches);
}

void TmxNativeExcel::WriteLeftMargin(double inches) {
    margin(0x0026, inches);
}

void TmxNativeExcel::WriteRightMargin(double inches) {
    margin(0x0027, inches);
}

void TmxNativeExcel::WriteTopMargin(double inches) {
    margin(0x0028, inches);
}

void TmxNativeExcel::WriteBottomMargin(double inches) {
    margin(0x0029, inches);
}

// Columns count from 1 here and from 0 in the file. The width is stored in 1/256 of a character,
// so 10 becomes 2560, and 255 is the largest width the 16-bit field can hold.
void TmxNativeExcel::WriteColumnWidth(int firstColumn, int lastColumn, int width) {
    beginRecord(columnWidthRecord, 4);
    put8(std::uint8_t(firstColumn - 1));
    put8(std::uint8_t(lastColumn - 1));
    put16(std::uint16_t(width * 256));
}

void TmxNativeExcel::WriteProtection(bool on) {
    beginRecord(protectionRecord, 2);
    put16(on ? 1 : 0);
}

// `length` covers the whole body, prefix included; the caller appends the remaining length -
// prefixLength bytes of value.
void TmxNativeExcel::cellPrefix(std::uint16_t type, std::uint16_t length) {
    beginRecord(type, length);
    // The position is taken before the cursor moves, so the cell lands where the cursor stood and
    // the caller need not move it.
    const std::uint16_t row = std::uint16_t(row_ - 1);
    const std::uint16_t column = std::uint16_t(column_ - 1);
    moveCursor();
    // Indexed by TmxExcelAlignment, which lists right before centre while the file numbers centre
    // 2 and right 3.
    static constexpr std::uint8_t alignmentBits[] = {0, 1, 3, 2, 4, 7};
    char* out = extend(prefixLength);
    out[0] = char(row & 0xFF);
    out[1] = char(row >> 8);
    out[2] = char(column & 0xFF);
    out[3] = char(column >> 8);
    out[4] = char((Locked ? 0x40 : 0) | (Hidden ? 0x80 : 0));
    // The font number sits in the top two bits: font 1 gives 0x40, 2 gives 0x80 and 3 gives 0xC0.
    out[5] = char(activeFont_ >= 1 && activeFont_ <= 3 ? std::uint8_t(activeFont_ << 6) : 0);
    // Alignment takes the low three bits and each border or the shading one bit above them. A
    // centred cell with left and right borders is 2 | 0x08 | 0x10 = 0x1A.
    out[6] = char(alignmentBits[Alignment] | (Borders & ebLeft ? 0x08 : 0) |
                  (Borders & ebRight ? 0x10 : 0) | (Borders & ebTop ? 0x20 : 0) |
                  (Borders & ebBottom ? 0x40 : 0) | (Shading ? 0x80 : 0));
}

// At the edge of the sheet the cursor wraps to the next or previous line: moving right from row 5,
// column 256 gives row 6, column 1. In the last cell of its direction it stays put, so further
// cells are written to that same position.
void TmxNativeExcel::moveCursor() {
    switch (MoveAfterEnter) {
    case maNone:
        break;
    case maRight:
        if (column_ < LastColumn) {
            ++column_;
        } else if (row_ < LastRow) {
            column_ = 1;
            ++row_;
        }
        break;
    case maDown:
        if (row_ < LastRow) {
            ++row_;
        } else if (column_ < LastColumn) {
            row_ = 1;
            ++column_;
        }
        break;
    case maLeft:
        if (column_ > 1) {
            --column_;
        } else if (row_ > 1) {
            column_ = LastColumn;
            --row_;
        }
        break;
    case maUp:
        if (row_ > 1) {
            --row_;
        } else if (column_ > 1) {
            row_ = LastRow;
            --column_;
        }
        break;
    }
}

void TmxNativeExcel::WriteBlank() {
    cellPrefix(blankRecord, prefixLength);
}

void TmxNativeExcel::WriteInteger(std::int32_t value) {
    // Handed over before cellPrefix runs, so that one cell is written and the cursor moves once.
    // 70000 becomes a number cell, and a double holds every 32-bit integer exactly.
    if (value < 0 || value > 0xFFFF) {
        WriteNumber(value);
        return;
    }
    cellPrefix(integerRecord, prefixLength + 2);
    put16(std::uint16_t(value));
}

void TmxNativeExcel::WriteNumber(double value) {
    cellPrefix(numberRecord, prefixLength + 8);
    putDouble(value);
}

void TmxNativeExcel::WriteLabel(const QString& text) {
    // limitedText() written in place: each character is one byte of the code page.
    const qsizetype zero = text.indexOf(QChar(0));
    // Cut before encoding, because the record length must be known when cellPrefix writes it.
    const QStringView kept =
        QStringView(text).left(std::min<qsizetype>(zero < 0 ? text.size() : zero, 255));
    cellPrefix(labelRecord, std::uint16_t(prefixLength + 1 + kept.size()));
    char* out = extend(1 + kept.size());
    out[0] = char(kept.size());
    platform::codepage::encodeInto(kept, out + 1);
}

void TmxNativeExcel::WriteBoolean(bool value) {
    WriteBoolErr(value ? beTrue : beFalse);
}

void TmxNativeExcel::WriteBoolErr(TmxExcelBoolErr value) {
    cellPrefix(boolErrRecord, prefixLength + 2);
    put8(boolErrBytes[value].value);
    put8(boolErrBytes[value].isError);
}

// Dates go out as text, not as serial numbers, so the spreadsheet shows them in this program's
// format.
void TmxNativeExcel::WriteValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        WriteBlank();
        break;
    case QMetaType::Nullptr:
        WriteBoolErr(beNull);
        break;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        WriteInteger(value.toInt());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        WriteNumber(value.toDouble());
        break;
    case QMetaType::QDate:
        WriteLabel(platform::dates::toText(value.toDate()));
        break;
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        QString text = platform::dates::toText(moment.date());
        // A time of exactly midnight is taken as a date alone and left out of the text.
        if (moment.time() != QTime(0, 0))
            text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
        WriteLabel(text);
        break;
    }
    case QMetaType::QString:
        WriteLabel(value.toString());
        break;
    case QMetaType::Bool:
        WriteBoolean(value.toBool());
        break;
    default:
        break; // no cell for it; the cursor stays
    }
}

} // namespace norvix::exporting
