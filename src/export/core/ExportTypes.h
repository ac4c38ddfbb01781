#pragma once

#include "platform/ClerkError.h"

#include <QFlags>
#include <QString>

#include <array>

// The export's formats, styles, options and error codes, and the table that ties each format to
// its label, extension, save-dialog filter and icon.
namespace norvix::exporting {

enum TmxExportType {
    xtHTML = 0,
    xtExcel = 1,
    xtWord = 2,
    xtTXT = 3,
    xtCSV = 4,
    xtTAB = 5,
    xtRTF = 6,
    xtDIF = 7,
    xtSYLK = 8,
    xtClipboard = 9,
};
inline constexpr int exportTypeCount = 10;

// A set of formats, one bit per enumeration value.
class TmxExportTypeSet {
public:
    constexpr TmxExportTypeSet() = default;
    static constexpr TmxExportTypeSet all() {
        return TmxExportTypeSet((1u << exportTypeCount) - 1);
    }

    constexpr bool contains(TmxExportType type) const { return bits_ & (1u << type); }
    constexpr void insert(TmxExportType type) { bits_ |= 1u << type; }
    constexpr void remove(TmxExportType type) { bits_ &= ~(1u << type); }
    constexpr bool operator==(const TmxExportTypeSet&) const = default;

private:
    constexpr explicit TmxExportTypeSet(unsigned bits)
        : bits_(bits) {}
    unsigned bits_ = 0;
};

enum TmxExportStyle { xsFile = 0, xsView = 1 };

enum TmxExportOption : unsigned {
    xoClipboardMessage = 1u << 0,
    xoExportInvisibles = 1u << 1,
    xoFooterLine = 1u << 2,
    xoHeaderLine = 1u << 3,
    xoRowNumbers = 1u << 4,
    xoShowExportDate = 1u << 5,
    xoShowHeader = 1u << 6,
    xoShowProgress = 1u << 7,
    xoSelectedRowsOnly = 1u << 8,
    xoTruncate = 1u << 9,
    xoUseAlignments = 1u << 10,
};
Q_DECLARE_FLAGS(TmxExportOptionSet, TmxExportOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxExportOptionSet)

enum TmxExportError {
    xeInvalidFileName = 0,
    xeFileExist = 1,
    xeComponentIsNull = 2,
    xeGeneralExportError = 3,
    xeUserCancelled = 4,
};

// One line of the format table.
struct FormatInfo {
    TmxExportType type;
    const char* label;     // in the format dialog, also read back from it
    const char* extension; // upper case, without the dot
    const char* filterKey; // name of the save-dialog filter among the messages; empty: none
    int icon;              // of the dialog's eight pictures
    const char* cliName;   // the FORMAT word of norvix-cli export; empty: none
};

const FormatInfo& formatInfo(TmxExportType type);

// The workbook, offered in the format dialog after the ten formats: the spreadsheet's settings,
// written as an Office Open XML workbook, which holds far more rows than a sheet of the
// spreadsheet. Its label there, its extension and its picture.
inline constexpr const char* workbookLabel = "Microsoft Excel 2007 (xlsx)";
inline constexpr const char* workbookExtension = "XLSX";
inline constexpr int workbookIcon = 8;

// The labels in the order in which the dialog lists them, which is not the enumeration's.
const std::array<TmxExportType, exportTypeCount>& dialogOrder();

// The format whose label is `label`, character for character; false when none is.
bool typeForLabel(const QString& label, TmxExportType& type);

// A failure of an export, worded for the clerk: it names the file concerned. Reported where
// the engine's failures are.
class ExportError : public platform::ClerkError {
public:
    using ClerkError::ClerkError;
};

} // namespace norvix::exporting
