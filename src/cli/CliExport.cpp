/*
 * Exports the person register to a file in the format named on the command line. The arguments are
 * checked first; then a query over the person table is opened, wrapped as a listing source and
 * handed to the exporter, which writes the file. The path written goes to standard output.
 */
#include "Commands.h"

#include "export/core/WriterRegistry.h"
#include "export/core/XlsxWriter.h"
#include "export/core/mxExport.h"
#include "platform/gui/ScreenDisplay.h"
#include "register/core/ListingSource.h"
#include "register/core/RegisterColumns.h"
#include "store/PersonTable.h"
#include "store/Query.h"

#include <QDir>
#include <QScopeGuard>

using namespace norvix::exporting;

namespace {

const QString usage =
    QStringLiteral("export FORMAT DATAFOLDER OUTPUT [--filter TEXT] [--order FIELD]");

// The FORMAT word: the format and, for "htm", the shorter HTML extension.
bool formatFor(const QString& word, TmxExportType& type, bool& shortHtml) {
    // "htm" is settled before the loop because it names no type of its own: it is xtHTML, and only
    // this flag tells runExport to change the extension.
    shortHtml = word == QLatin1String("htm");
    if (shortHtml) {
        type = xtHTML;
        return true;
    }
    for (int value = 0; value < exportTypeCount; ++value) {
        const FormatInfo& format = formatInfo(TmxExportType(value));
        // An empty cliName means the format has no word here; without this test an empty FORMAT
        // argument would match it.
        if (*format.cliName != '\0' && word == QLatin1String(format.cliName)) {
            type = format.type;
            return true;
        }
    }
    return false;
}

// The match is case-sensitive. It also keeps free text out of the ORDER BY clause, since runExport
// uses the field only after this test.
bool isRegisterColumn(const QString& field) {
    for (const auto& column : norvix::registering::registerColumns())
        if (field == QLatin1String(column.field))
            return true;
    return false;
}

} // namespace

bool norvix::cli::exportDraws(const QStringList& args) {
    return !args.isEmpty() && (args[0] == QLatin1String("rtf") || args[0] == QLatin1String("doc"));
}

int norvix::cli::runExport(const QStringList& args, Streams io) {
    QStringList positional;
    QString filter;
    QString order = QStringLiteral("NUMEP");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--filter") || arg == QLatin1String("--order")) {
            // The option takes the next argument whatever it looks like, so a filter text may
            // begin with "--". When an option is repeated, the last value counts.
            if (i + 1 >= args.size())
                return usageError(io, usage);
            (arg == QLatin1String("--filter") ? filter : order) = args[++i];
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(io, usage);
        } else {
            positional << arg;
        }
    }
    TmxExportType type = xtExcel;
    bool shortHtml = false;
    // The workbook is a format of norvix-cli alone, with the spreadsheet's settings.
    const bool workbook = positional.size() == 3 && positional[0] == QLatin1String("xlsx");
    // A workbook skips formatFor, so its type stays xtExcel.
    if (positional.size() != 3 || (!workbook && !formatFor(positional[0], type, shortHtml)))
        return usageError(io, usage);
    if (!isRegisterColumn(order)) {
        io.err << "norvix-cli export: --order takes a column of the register, not " << order
               << Qt::endl;
        return usageError(io, usage);
    }
    if (!workbook && !isRegistered(type)) {
        io.err << unavailableMessage(type) << Qt::endl;
        return 2;
    }

    const QString table = store::persontable::path(positional[1]);
    store::Query listing;
    listing.addLine(QStringLiteral("SELECT *"));
    listing.addLine(QStringLiteral("FROM ") + store::persontable::quotedPath(table));
    listing.addLine(QStringLiteral("ORDER BY ") + norvix::registering::listingOrder(order));
    if (!filter.isEmpty()) {
        listing.setFilterText(filter);
        listing.setFiltered(true);
    }
    listing.open();

    // The order of these locals matters: on return or exception the exporter and source go first,
    // then the guard uninstalls the display, and only then is the screen destroyed.
    const platform::display::ScreenDisplay screen;
    platform::display::install(&screen);
    const auto uninstall = qScopeGuard([] { platform::display::install(nullptr); });
    ListingSource source(listing);
    TmxCustomExport exporter;
    applyRegisterSettings(exporter);
    exporter.setSource(&source);
    exporter.SetExportType(type);
    if (shortHtml)
        exporter.HTML.Extension = exHTM;
    if (workbook) {
        exporter.Writer = makeRegisterWorkbook;
        exporter.OnGetExtension = [](QString& extension) {
            extension = QStringLiteral("xlsx");
        };
    }
    exporter.ExportStyle = xsFile;
    // A relative OUTPUT is resolved against the current directory; an absolute one stays as given.
    exporter.FileName = QDir().absoluteFilePath(positional[2]);
    const QString written = exporter.RunExport();
    // An empty path means failure; otherwise the path the exporter returns is printed, not OUTPUT
    // as typed.
    if (written.isEmpty())
        return failure(io, QStringLiteral("norvix-cli export: nothing was written"));
    io.out << QDir::toNativeSeparators(written) << Qt::endl;
    return 0;
}
