/*
 * Both entry points go through run, which notes the request and then takes its answer from the
 * queue or, when that is empty, from a Qt dialog. The queue and the list of requests are static
 * and shared by all callers, so answers or requests left over by one test are met by the next.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>
#include <QStringList>

#include <utility>

namespace norvix::platform::dialogs {

namespace {

QQueue<FileDialogAnswer>& queued() {
    static QQueue<FileDialogAnswer> answers;
    return answers;
}

QList<AskedDialog>& asked() {
    static QList<AskedDialog> dialogs;
    return dialogs;
}

// "Arhiva Norvix|*.nvx" becomes "Arhiva Norvix (*.nvx)"; several patterns of a pair are
// separated by ";" and become blank-separated.
QStringList qtFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps through whole pairs only: "Text|*.txt|Toate" gives one filter, and an empty string
    // gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

// An extension already there is kept, whatever it is: with "txt", "lista" becomes "lista.txt" and
// "lista.csv" stays. An empty name must stay empty, since it means a cancel.
QString withDefaultSuffix(const QString& fileName, const QString& suffix) {
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

FileDialogAnswer run(QWidget* parent, const FileDialogOptions& options, bool save) {
    // Noted before there is an answer, so a cancelled dialog is on the list too.
    asked().append({save, options});
    FileDialogAnswer answer;
    if (!queued().isEmpty()) {
        answer = queued().dequeue();
    } else {
        QFileDialog dialog(parent, options.title, options.directory);
        const QStringList filters = qtFilters(options.filter);
        dialog.setNameFilters(filters);
        // An index outside the list leaves the choice of the first filter to Qt.
        if (options.filterIndex >= 0 && options.filterIndex < filters.size())
            dialog.selectNameFilter(filters[options.filterIndex]);
        dialog.setDefaultSuffix(options.defaultSuffix);
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(options.mustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
        }
        // A cancel gives the default answer, with an empty name and index 0.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        answer.fileName = dialog.selectedFiles().constFirst();
        // Counted from 0 like options.filterIndex; -1 when the selected filter is not in the list,
        // as when no filters were given.
        answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    }
    // Queued names pass here as well, so a test gets the same extension as a user would.
    answer.fileName = withDefaultSuffix(answer.fileName, options.defaultSuffix);
    return answer;
}

} // namespace

FileDialogAnswer getSaveFileName(QWidget* parent, const FileDialogOptions& options) {
    return run(parent, options, true);
}

FileDialogAnswer getOpenFileName(QWidget* parent, const FileDialogOptions& options) {
    return run(parent, options, false);
}

void queueAnswer(const QString& fileName, int filterIndex) {
    queued().enqueue({fileName, filterIndex});
}

bool hasQueuedAnswers() {
    return !queued().isEmpty();
}

QList<AskedDialog> takeAsked() {
    // Hands the list over and leaves an empty one behind in a single step.
    return std::exchange(asked(), {});
}

} // namespace norvix::platform::dialogs
