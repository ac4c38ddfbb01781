#pragma once

#include "ExportFont.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace norvix::exporting {

enum TmxBIFFVersion { bvBIFF2, bvBIFF3, bvBIFF4, bvBIFF5 };
enum TmxMoveAfterEnter { maNone, maUp, maDown, maLeft, maRight };
enum TmxExcelAlignment { eaGeneral, eaLeft, eaRight, eaCenter, eaFill, eaMultiPlan };
enum TmxExcelBorder : unsigned {
    ebTop = 1u << 0,
    ebBottom = 1u << 1,
    ebLeft = 1u << 2,
    ebRight = 1u << 3
};
using TmxExcelBorderSet = unsigned;
inline constexpr TmxExcelBorderSet allBorders = ebTop | ebBottom | ebLeft | ebRight;
enum TmxExcelBoolErr { beTrue, beFalse, beNull, beDivZero, beValue, beRef, beName, beNum, beNA };

// A one-sheet spreadsheet file in the BIFF record stream, written without any spreadsheet
// program. A cursor cell takes each cell written and then moves as MoveAfterEnter says; the
// font, alignment, borders, shading and protection bits in force go into every cell. Every
// version writes the version-2 records; the version changes only the beginning-of-file and
// dimensions records. The file is built in a buffer and reaches the disk through SaveToFile.
class TmxNativeExcel {
public:
    static constexpr int LastRow = 65535;
    static constexpr int LastColumn = 256;

    TmxNativeExcel(); // the defaults, and a file started

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& name); // the extension becomes ".XLS"
    TmxBIFFVersion BIFF() const { return biff_; }
    void SetBIFF(TmxBIFFVersion version); // a different one starts the file afresh
    int Row() const { return row_; }
    void SetRow(int row);
    int Column() const { return column_; }
    void SetColumn(int column);
    int ActiveFont() const { return activeFont_; }
    void SetActiveFont(int font);
    TmxMoveAfterEnter MoveAfterEnter = maRight;
    TmxExcelAlignment Alignment = eaGeneral;
    TmxExcelBorderSet Borders = 0;
    bool Shading = false;
    bool Hidden = false;
    bool Locked = true;
    static QString Version() { return QStringLiteral("1.24"); }

    void StartFile();
    void FinishFile();
    // Writes the whole buffer to FileName, replacing the file; throws ExportError naming it.
    void SaveToFile() const;
    const QByteArray& Buffer() const { return buffer_; }

    void WriteFont(const ExportFont* font);
    void WriteHeader(const QString& text);
    void WriteFooter(const QString& text);
    void WriteLeftMargin(double inches);
    void WriteRightMargin(double inches);
    void WriteTopMargin(double inches);
    void WriteBottomMargin(double inches);
    void WriteColumnWidth(int firstColumn, int lastColumn, int width);
    void WriteProtection(bool on);

    void WriteBlank();
    // A value outside 0 to 65535, which an integer cell cannot hold, goes as a number cell.
    void WriteInteger(std::int32_t value);
    void WriteNumber(double value);
    void WriteLabel(const QString& text);
    void WriteBoolean(bool value);
    void WriteBoolErr(TmxExcelBoolErr value);
    // By the value's type: nothing (invalid) a blank, a null pointer #NULL!, small integers
    // an integer, floating point a number, a text or a date a text, a Boolean a Boolean; a
    // type the sheet has no cell for writes nothing.
    void WriteValue(const QVariant& value);

private:
    void beginRecord(std::uint16_t type, std::uint16_t length);
    // Room for `size` more bytes at the end of the buffer; gives where they go.
    char* extend(qsizetype size);
    void put8(std::uint8_t value);
    void put16(std::uint16_t value);
    void putDouble(double value);
    void putText(const QByteArray& bytes);
    void cellPrefix(std::uint16_t type, std::uint16_t length);
    void moveCursor();
    void margin(std::uint16_t type, double inches);
    static QByteArray limitedText(const QString& text);

    QString fileName_;
    TmxBIFFVersion biff_ = bvBIFF5;
    int row_ = 1;
    int column_ = 1;
    int activeFont_ = 0;
    int fonts_ = 0;
    bool finished_ = false;
    QByteArray buffer_;
};

} // namespace norvix::exporting
