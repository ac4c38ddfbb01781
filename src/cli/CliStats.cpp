/*
 * Parses the arguments of the stats command, has the population counted for one date and writes
 * the result as tab-separated text. The arguments are checked before anything is counted, so a
 * usage error leaves standard output empty. The counts then go out as one block per locality and a
 * last one for the commune, made by the same helper; the note on uncounted persons and the
 * optional picture come after the table.
 */
#include "Commands.h"

#include "platform/DateFormat.h"
#include "register/core/PopulationPyramid.h"
#include "register/core/PopulationStats.h"

using namespace norvix::registering;

namespace {

const QString usage = QStringLiteral("stats DATAFOLDER [--at DATE] [--png FILE]");

void printRow(QTextStream& out, const QString& locality, const QString& group,
              const SexCounts& counts) {
    out << locality << '\t' << group << '\t' << counts.men << '\t' << counts.women << '\t'
        << counts.total() << '\n';
}

// One row for each index below ageGroupCount, then a closing row computed from the same pyramid,
// so a block has ageGroupCount + 1 rows.
void printPyramid(QTextStream& out, const QString& locality, const AgePyramid& pyramid) {
    for (int group = 0; group < ageGroupCount; ++group)
        printRow(out, locality, ageGroupLabel(group), pyramid[size_t(group)]);
    printRow(out, locality, QStringLiteral("Total"), totalOf(pyramid));
}

} // namespace

bool norvix::cli::statsDraws(const QStringList& args) {
    return args.contains(QStringLiteral("--png"));
}

// The living population on a date by locality, sex and age group, with totals; --png draws the
// commune's pyramid.
int norvix::cli::runStats(const QStringList& args, Streams io) {
    QString folder;
    QString png;
    // Today stands unless --at replaces it; when an option is repeated, the last value wins.
    QDate at = QDate::currentDate();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--at") || arg == QLatin1String("--png")) {
            if (i + 1 >= args.size()) {
                io.err << "norvix-cli stats: " << arg << " needs a value\n";
                return usageError(io, usage);
            }
            // The value is taken as it stands and the loop skips it, so in "--png --at" the second
            // word becomes the file name.
            const QString value = args[++i];
            if (arg == QLatin1String("--png")) {
                png = value;
                continue;
            }
            at = norvix::platform::dates::fromText(value);
            if (!at.isValid()) {
                io.err << "norvix-cli stats: --at: \"" << value << "\" is not a date in the format "
                       << norvix::platform::dates::format() << '\n';
                return usageError(io, usage);
            }
        } else if (arg.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            io.err << "norvix-cli stats: unexpected argument " << arg << '\n';
            return usageError(io, usage);
        } else {
            folder = arg;
        }
    }
    // Covers both a missing folder and one given as an empty string.
    if (folder.isEmpty())
        return usageError(io, usage);

    const PopulationStats stats = populationOn(folder, at);
    const QString blank = QStringLiteral("(fără localitate)");
    io.out << "Populația la " << norvix::platform::dates::toText(at) << '\t'
           << stats.total().total() << "\n\n";
    io.out << "Localitatea\tVârsta\tBărbați\tFemei\tTotal\n";
    for (size_t i = 0; i < stats.byLocality.size(); ++i) {
        // localities and byLocality run in parallel: the same index gives the name and its
        // pyramid.
        const QString& name = stats.localities[qsizetype(i)];
        printPyramid(io.out, name.isEmpty() ? blank : name, stats.byLocality[i]);
    }
    printPyramid(io.out, QStringLiteral("Total"), stats.commune);
    // Flushed here so that the note on standard error follows the table when both go to one
    // terminal.
    io.out.flush();
    if (stats.withoutBirthDate > 0 || stats.withoutSex > 0)
        io.err << "norvix-cli stats: nu sunt numărate " << stats.withoutBirthDate
               << " persoane în viață fără data nașterii și " << stats.withoutSex
               << " cu sexul necunoscut (norvix-cli check le arată)" << Qt::endl;
    if (!png.isEmpty())
        savePyramid(stats, png);
    return 0;
}
