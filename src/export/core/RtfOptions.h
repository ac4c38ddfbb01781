#pragma once

// The settings of the RTF and Word writer.
namespace norvix::exporting {

struct TmxRTFOptions {
    int CellWidth = 1400;
    int TopMargin = 101;
    int BottomMargin = 101;
    int LeftMargin = 461;
    int RightMargin = 562;
};

} // namespace norvix::exporting
