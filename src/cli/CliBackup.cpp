#include "Commands.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "backup/core/OutcomeMessages.h"

#include <QDir>

// The nightly save and its check, for administrators who run them from a scheduler: the same
// jobs as the backup window, without the progress window.
namespace norvix::cli {

namespace {

using namespace norvix::backup;

// A job that went well says nothing; a failure says why and exits with 1.
int finished(Streams io, const OutcomeMessage& message) {
    return message.kind == OutcomeMessage::Kind::Error ? failure(io, message.text) : 0;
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
    SaveSteps steps;
    steps.skipping = [&](const QString& name) {
        io.err << "norvix-cli backup: "
               << QStringLiteral("%1 nu este salvat: nu este un fisier obisnuit (o legatura "
                                 "simbolica sau un dispozitiv).")
                      .arg(QDir::toNativeSeparators(QDir(args[0]).filePath(name)))
               << '\n';
    };
    const SaveOutcome outcome = saveDataFolder(args[0], args[1], staging, {}, steps, &reason);
    return finished(io, saveMessage(outcome, Audience::CommandLine, args[0], reason));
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
    const RestoreOutcome outcome = restoreDataFolder(args[0], args[1], staging, {}, steps, &reason);
    return finished(io, restoreMessage(outcome, Audience::CommandLine, args[0], reason));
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
