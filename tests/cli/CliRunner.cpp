/*
 * Starts norvix-cli, feeds it input, waits for its end and turns the outcome into a CliResult that
 * the tests can check or print.
 */
#include "CliRunner.h"

#include <QProcess>

QStringList CliResult::outLines() const {
    QStringList lines = outText().split(QLatin1Char('\n'));
    // Only one empty piece is dropped, so blank lines before it stay. Empty output splits into a
    // single empty piece and gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString describe(const CliResult& result) {
    return QStringLiteral("exit %1, out: %2, err: %3")
        .arg(result.exitCode)
        .arg(result.outText(), result.errText());
}

QString cliPath() {
    return QStringLiteral(NORVIX_BINARY_DIR "/norvix-cli");
}

CliResult runCli(const QStringList& args, const QByteArray& input,
                 const QProcessEnvironment& extra) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.start(cliPath(), args);
    CliResult result;
    // The exit code stays -1 here and crashed stays false; err holds QProcess's own reason.
    if (!process.waitForStarted()) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Without this a program that reads to the end of its input would wait for more.
    process.closeWriteChannel();
    // QProcess keeps reading into its own buffers meanwhile, so a large output never blocks.
    if (!process.waitForFinished(300000)) {
        // A killed program counts as crashed below, so a timeout also gives -1.
        process.kill();
        process.waitForFinished();
    }
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    return result;
}
