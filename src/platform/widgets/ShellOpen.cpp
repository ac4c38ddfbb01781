#include "ShellOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace norvix::platform::shell {

namespace {

bool recording = false;
bool failing = false;

QStringList& opened() {
    static QStringList names;
    return names;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// xdg-open tells by its exit code whether a program took the file; Qt's own open action only
// tells whether xdg-open could be started. It runs until the program it starts returns, which
// is not waited for: the answer comes through the event loop.
void openThroughXdg(const QString& fileName, const std::function<void()>& failed) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (tool.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)) && failed)
            failed();
        return;
    }
    // Without a parent: a viewer still open when the program ends keeps running.
    auto* process = new QProcess;
    process->setProgram(tool);
    process->setArguments({fileName});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         if (failed)
                             failed();
                         process->deleteLater();
                     });
    process->start();
}
#endif

} // namespace

void openDocument(const QString& fileName, const std::function<void()>& failed) {
    if (recording) {
        opened().append(fileName);
        if (failing && failed)
            failed();
        return;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    openThroughXdg(fileName, failed);
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)) && failed)
        failed();
#endif
}

void recordOpenings(bool on) {
    recording = on;
    if (!on)
        failing = false;
}

void failRecordedOpenings(bool on) {
    failing = on;
}

QStringList takeOpened() {
    return std::exchange(opened(), QStringList());
}

} // namespace norvix::platform::shell
