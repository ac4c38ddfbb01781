/*
 * Starts from the defaults of TmxRTFOptions and replaces the template, flags, custom colours,
 * fonts and bottom margin; the cell width and the other three margins keep their declared values.
 */
#include "RtfOptions.h"

namespace norvix::exporting {

TmxRTFOptions registerRtfOptions() {
    TmxRTFOptions options;
    options.Template = rtGray;
    options.Options = roShowGridLines;
    options.CustomSettings.TableBackground = 0xFFFFFF;
    options.CustomSettings.TableOddBackground = 0xFFFFFF;
    options.CustomSettings.HeaderBackground = 0xFFFFFF;
    options.CustomSettings.DefaultFont = ExportFont();
    options.CustomSettings.HeaderFont = TmxRTFColors::bold();
    options.CustomSettings.TableFont = ExportFont();
    options.BottomMargin = 120;
    return options;
}

} // namespace norvix::exporting
