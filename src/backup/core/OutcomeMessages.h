#pragma once

#include "Backup.h"

#include <QString>

// What a finished save or restore tells the clerk, in one place for the backup window and
// norvix-cli. The window shows the short texts the clerks know; the command line names the
// folder and the cause, since nobody watches a scheduled job.
namespace norvix::backup {

enum class Audience { Window, CommandLine };

struct OutcomeMessage {
    enum class Kind { None, Information, Error };
    Kind kind = Kind::None; // None: nothing to say
    QString heading;        // the message dialog's
    QString text;
};

// `dataFolder` and `archive` as the job was given them; `reason` the cause a failed job gave.
OutcomeMessage saveMessage(SaveOutcome outcome, Audience audience, const QString& dataFolder,
                           const QString& reason = {});
OutcomeMessage restoreMessage(RestoreOutcome outcome, Audience audience, const QString& archive,
                              const QString& reason = {});

// The window's question before restoring an archive that holds no person table.
QString withoutPersonTableQuestion(const QString& archive);

} // namespace norvix::backup
