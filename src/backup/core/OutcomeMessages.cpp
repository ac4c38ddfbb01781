/*
 * Turns the outcome of a save or restore into the kind, heading and text of the message the user
 * gets. Each switch maps one job's outcomes, and the audience picks between wordings where the
 * window and the command line differ. Nothing is kept between calls. An empty result, with kind
 * None, tells the caller to stay silent.
 */
#include "OutcomeMessages.h"

#include "store/PersonTable.h"

#include <QDir>

namespace norvix::backup {

namespace {

using Kind = OutcomeMessage::Kind;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The archive named and what its restore would leave: the start of the question and of the
// refusal.
QString withoutPersonTable(const QString& archive, const char* outcome) {
    // One arg() call takes all three values and fills the markers in a single pass, so a path that
    // itself contains "%2" stays as it is. The ending is read as Latin-1; keep it plain ASCII.
    return QStringLiteral("Arhiva %1 nu contine tabela persoanelor (%2): dupa restaurare "
                          "registrul %3")
        .arg(native(archive), store::persontable::fileName, QLatin1String(outcome));
}

} // namespace

OutcomeMessage saveMessage(SaveOutcome outcome, Audience audience, const QString& dataFolder,
                           const QString& reason) {
    const bool window = audience == Audience::Window;
    switch (outcome) {
    case SaveOutcome::Saved:
        return {Kind::Information, QStringLiteral("Informatie"),
                QStringLiteral("Salvare incheiata cu succes !")};
    case SaveOutcome::NoStagingCopy:
        return {
            Kind::Error, QStringLiteral("Salvare"),
            window
                ? QStringLiteral("Nu pot scrie pe harddisk!!")
                : QStringLiteral("Nu pot copia folderul %1: %2.").arg(native(dataFolder), reason)};
    case SaveOutcome::NothingListed:
        // The window stops without a word, as the clerks know it.
        if (window)
            return {};
        return {
            Kind::Error, QStringLiteral("Salvare"),
            QStringLiteral("Copia folderului %1 nu are fisiere cu date.").arg(native(dataFolder))};
    }
    // An outcome that no case returns for gives the empty message, which the command line turns
    // into exit code 0.
    return {};
}

OutcomeMessage restoreMessage(RestoreOutcome outcome, Audience audience, const QString& archive,
                              const QString& reason) {
    const bool window = audience == Audience::Window;
    switch (outcome) {
    case RestoreOutcome::Restored:
        return {Kind::Information, QStringLiteral("Informatie"),
                QStringLiteral("Restaurare incheiata cu succes !\r\nVa rog sa porniti programul "
                               "din nou !")};
    case RestoreOutcome::ArchiveMissing:
        return {Kind::Error, QStringLiteral("Eroare"),
                QStringLiteral("Salvarea %1 nu exista !").arg(native(archive))};
    case RestoreOutcome::NoStagingFolder:
        return {Kind::Error, QStringLiteral("Salvare date"),
                QStringLiteral("Nu pot scrie pe harddisk!")};
    case RestoreOutcome::Failed: {
        if (window)
            return {Kind::Error, QStringLiteral("Restaurare date"),
                    QStringLiteral("Restaurare esuata!")};
        // The cause follows an exclamation mark here, so its first letter is raised: "disc plin"
        // becomes "Disc plin". An empty reason has no first character to touch, hence the test.
        QString cause = reason;
        if (!cause.isEmpty())
            cause[0] = cause[0].toUpper();
        return {Kind::Error, QStringLiteral("Restaurare date"),
                QStringLiteral("Restaurare esuata! %1").arg(cause)};
    }
    case RestoreOutcome::Declined:
        // The clerk said no to the question; the command line was not given --force.
        if (window)
            return {};
        // Kind Error makes the command line report the refusal as a failure, so a scheduled job
        // learns that nothing was restored.
        return {Kind::Error, QStringLiteral("Restaurare date"),
                withoutPersonTable(archive, "ar fi gol. Nimic nu s-a schimbat; cu --force se "
                                            "restaureaza totusi.")};
    }
    return {};
}

// Says "va fi" where the refusal says "ar fi", because the restore can still go ahead from here.
QString withoutPersonTableQuestion(const QString& archive) {
    return withoutPersonTable(archive, "va fi gol. Restaurati totusi?");
}

} // namespace norvix::backup
