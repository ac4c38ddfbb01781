/*
 * Keeps the fixed facts of each export format in one table and answers lookups by type or by
 * dialog label. The table is indexed by the enumeration value, so its rows must stay in the order
 * of TmxExportType.
 */
#include "ExportTypes.h"

namespace norvix::exporting {

namespace {

// The HTML extension depends on a setting; see TmxCustomExport::FileExtension.
constexpr std::array<FormatInfo, exportTypeCount> formats{{
    {xtHTML, "HTML", "HTML", "HTML", 2, "html"},
    {xtExcel, "Microsoft Excel", "XLS", "Excel", 5, "xls"},
    {xtWord, "Microsoft Word", "DOC", "Word", 4, "doc"},
    {xtTXT, "Text", "TXT", "Text", 3, "txt"},
    {xtCSV, "Comma-Separated Text", "CSV", "Comma", 1, "csv"},
    {xtTAB, "Tab-Separated Text", "TXT", "Tab", 6, "tab"},
    {xtRTF, "Rich Text", "RTF", "RTF", 0, "rtf"},
    {xtDIF, "Data Interchange Format", "DIF", "DIF", 6, "dif"},
    {xtSYLK, "SYLK Format", "SLK", "SYLK", 6, "slk"},
    {xtClipboard, "Clipboard", "TMP", "", 7, ""},
}};

// Each format must stand here once, since formatsWithMoreRows also builds its list from this
// order.
constexpr std::array<TmxExportType, exportTypeCount> listed{
    xtHTML, xtWord, xtExcel, xtTXT, xtRTF, xtCSV, xtTAB, xtDIF, xtSYLK, xtClipboard,
};

} // namespace

const FormatInfo& formatInfo(TmxExportType type) {
    return formats[size_t(type)];
}

const std::array<TmxExportType, exportTypeCount>& dialogOrder() {
    return listed;
}

// When no label matches, type keeps its former value. The workbook's label is not in the table, so
// it gives false.
bool typeForLabel(const QString& label, TmxExportType& type) {
    for (const FormatInfo& format : formats) {
        if (label == QLatin1String(format.label)) {
            type = format.type;
            return true;
        }
    }
    return false;
}

} // namespace norvix::exporting
