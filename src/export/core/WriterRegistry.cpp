/*
 * Finds the function that creates the writer for an export format. A lookup first tries a table of
 * overrides indexed by format, then a fixed list of registrations, and gives null when neither has
 * an entry. The availability check goes through the same lookup, so an override also makes an
 * unregistered format count as available.
 */
#include "WriterRegistry.h"

#include "ClipboardWriter.h"
#include "CsvWriter.h"
#include "DocumentWriter.h"
#include "ExcelWriter.h"
#include "FixedWidthTextWriter.h"
#include "HtmlWriter.h"
#include "InterchangeWriters.h"
#include "RtfWriter.h"
#include "TabWriter.h"

#include <array>
#include <vector>

namespace norvix::exporting {

namespace {

// Each instance has the signature of WriterFactory, so its address can stand in the list; the
// writer needs a constructor taking these two arguments.
template <typename Writer>
std::unique_ptr<DocumentWriter> make(const TmxCustomExport& exporter, DocumentOutput& output) {
    return std::make_unique<Writer>(exporter, output);
}

struct Registration {
    TmxExportType type;
    WriterFactory factory;
};

// One line per format: {xtFORMAT, make<ItsWriter>},
const std::vector<Registration>& registrations() {
    static const std::vector<Registration> list{
        {xtHTML, make<HtmlWriter>},           // also HTM, by HTML.Extension
        {xtTXT, make<FixedWidthTextWriter>},  // fixed-width text
        {xtCSV, make<CsvWriter>},             // comma-separated
        {xtTAB, make<TabWriter>},             // tab-separated
        {xtClipboard, make<ClipboardWriter>}, // the fixed-width text, not a file
        {xtWord, make<RtfWriter>},            // the same document as RTF, under its own extension
        {xtRTF, make<RtfWriter>},
        {xtDIF, make<DifWriter>},
        {xtSYLK, make<SylkWriter>},
        {xtExcel, make<ExcelWriter>},
    };
    return list;
}

// Starts with null in each slot, meaning no override. The format's value is used as the index
// unchecked, so it must be below exportTypeCount.
std::array<WriterFactory, exportTypeCount>& overrides() {
    static std::array<WriterFactory, exportTypeCount> factories{};
    return factories;
}

} // namespace

WriterFactory writerFor(TmxExportType type) {
    if (WriterFactory factory = overrides()[size_t(type)])
        return factory;
    for (const Registration& registration : registrations())
        if (registration.type == type)
            return registration.factory;
    return nullptr;
}

bool isRegistered(TmxExportType type) {
    return writerFor(type) != nullptr;
}

QString unavailableMessage(TmxExportType type) {
    return QStringLiteral("Exportul in formatul \"%1\" nu este inca disponibil.")
        .arg(QLatin1String(formatInfo(type).label));
}

// Passing nullptr empties the slot, and writerFor falls back to the registered writer.
void overrideWriterForTesting(TmxExportType type, WriterFactory factory) {
    overrides()[size_t(type)] = factory;
}

} // namespace norvix::exporting
