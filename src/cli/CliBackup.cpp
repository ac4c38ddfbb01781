#include "Commands.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "store/PersonTable.h"

#include <QDir>

// The nightly save and its check, for administrators who run them from a scheduler: the same
// jobs as the backup window, without the progress window.
namespace norvix::cli {

namespace {

using namespace norvix::backup;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The private staging root, or empty after telling why not.
QString root(Streams io) {
    const QString folder = stagingRoot();
    if (folder.isEmpty())
        failure(io, QStringLiteral("Nu pot crea folderul de lucru privat din folderul cache."));
    return folder;
}

bool isOption(const QString& arg) {
    return arg.startsWith(QLatin1String("--"));
}

} // namespace

int runBackup(const QStringList& args, Streams io) {
    if (args.size() != 2 || isOption(args[0]) || isOption(args[1]))
        return usageError(io, QStringLiteral("backup DATAFOLDER ARCHIVE"));
    const QString staging = root(io);
    if (staging.isEmpty())
        return 1;
    QString reason;
    switch (saveDataFolder(args[0], args[1], staging, {}, {}, &reason)) {
    case SaveOutcome::Saved:
        return 0;
    case SaveOutcome::NoStagingCopy:
        return failure(
            io, QStringLiteral("Nu pot copia folderul %1: %2.").arg(native(args[0]), reason));
    case SaveOutcome::NothingListed:
        return failure(
            io, QStringLiteral("Copia folderului %1 nu are fisiere cu date.").arg(native(args[0])));
    }
    return 1;
}

int runRestore(const QStringList& given, Streams io) {
    QStringList args = given;
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    if (args.size() != 2 || isOption(args[0]) || isOption(args[1]))
        return usageError(io, QStringLiteral("restore ARCHIVE DATAFOLDER [--force]"));
    const QString staging = root(io);
    if (staging.isEmpty())
        return 1;
    QString reason;
    RestoreSteps steps;
    steps.withoutPersonTable = [force] {
        return force;
    };
    switch (restoreDataFolder(args[0], args[1], staging, {}, steps, &reason)) {
    case RestoreOutcome::Declined:
        return failure(io, QStringLiteral("Arhiva %1 nu contine tabela persoanelor (%2): dupa "
                                          "restaurare registrul ar fi gol. Nimic nu s-a schimbat; "
                                          "cu --force se restaureaza totusi.")
                               .arg(native(args[0]), store::persontable::fileName));
    case RestoreOutcome::Restored:
        return 0;
    case RestoreOutcome::ArchiveMissing:
        return failure(io, QStringLiteral("Salvarea %1 nu exista !").arg(native(args[0])));
    case RestoreOutcome::NoStagingFolder:
        return failure(io, QStringLiteral("Nu pot scrie pe harddisk!"));
    case RestoreOutcome::Failed:
        if (!reason.isEmpty())
            reason[0] = reason[0].toUpper();
        return failure(io, QStringLiteral("Restaurare esuata! %1").arg(reason));
    }
    return 1;
}

int runVerify(const QStringList& args, Streams io) {
    if (args.size() != 1 || isOption(args[0]))
        return usageError(io, QStringLiteral("verify ARCHIVE"));
    // An entry is listed once it has been read whole; a damaged one ends the listing with the
    // error, which main() reports after the entries listed so far.
    ArchiveReader reader(args[0]);
    while (const std::optional<ArchiveEntry> entry = reader.next()) {
        reader.extract(nullptr);
        io.out << entry->name << '\t' << entry->size << '\n';
    }
    return outputWritten(io, QStringLiteral("verify"));
}

} // namespace norvix::cli
