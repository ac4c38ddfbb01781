/*
 * Holds the choices that ExcelWriter reads when it starts a sheet and styles its cells: flags,
 * column width, protection, page texts, fonts and margins.
 */
#pragma once

#include "ExportFont.h"

#include <QFlags>
#include <QString>

// The settings of the spreadsheet export.
namespace norvix::exporting {

enum TmxExcelOption : unsigned {
    reCellsAsText = 1u << 0,
    reSetColumnWidths = 1u << 1,
    reSetMargins = 1u << 2,
    reUseBorders = 1u << 3,
};
Q_DECLARE_FLAGS(TmxExcelOptionSet, TmxExcelOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxExcelOptionSet)

enum TmxExcelVersion { xls21, xls30, xls40, xls50 };

struct TmxExcelOptions {
    TmxExcelOptionSet Options = reSetMargins | reUseBorders;
    // ExcelWriter passes this on only with reSetColumnWidths, which is not set by default; a
    // negative width becomes 0.
    int ColumnWidth = 20;
    bool Protected = false;
    QString Header;
    QString Footer = QStringLiteral("&P");
    TmxExcelVersion ExcelVersion = xls50;
    ExportFont DefaultFont;
    ExportFont HeaderFont = boldFont();
    ExportFont TableFont;
    // The four margins go along with reSetMargins, which is set by default.
    double TopMargin = 0.3;
    double BottomMargin = 0.3;
    double LeftMargin = 0.3;
    double RightMargin = 0.3;

    static ExportFont boldFont() {
        ExportFont font;
        font.bold = true;
        return font;
    }
};

} // namespace norvix::exporting
