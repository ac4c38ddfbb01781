#pragma once

#include "ExportFont.h"

#include <QFlags>

// The settings of the RTF and Word writer.
namespace norvix::exporting {

enum TmxRTFColorTemplate { rtStandard, rtClassic, rtColorful, rtGray, rtCustom };

enum TmxRTFOption : unsigned {
    roShowGridLines = 1u << 0,
    roOddRowColoring = 1u << 1,
};
Q_DECLARE_FLAGS(TmxRTFOptionSet, TmxRTFOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxRTFOptionSet)

// A colour is 0x00BBGGRR: red in the lowest byte.
struct TmxRTFColors {
    unsigned TableBackground = 0xFFFFCF;
    unsigned TableOddBackground = 0xFFFFFF;
    unsigned HeaderBackground = 0x336699;
    // The fonts serve every template, the colours only rtCustom.
    ExportFont DefaultFont;
    ExportFont HeaderFont = bold();
    ExportFont TableFont;

    static ExportFont bold() {
        ExportFont font;
        font.bold = true;
        return font;
    }
};

struct TmxRTFOptions {
    TmxRTFColorTemplate Template = rtStandard;
    TmxRTFOptionSet Options = roShowGridLines | roOddRowColoring;
    TmxRTFColors CustomSettings;
    int CellWidth = 1400;
    int TopMargin = 101; // twips, as the other margins
    int BottomMargin = 101;
    int LeftMargin = 461;
    int RightMargin = 562;
};

// The register's settings: the grey template, grid lines without odd-row shading, white custom
// colours, "MS Sans Serif" 8 pt (the header's bold) and a bottom margin of 120.
TmxRTFOptions registerRtfOptions();

} // namespace norvix::exporting
