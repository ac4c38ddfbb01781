/*
 * Converts one document by running soffice as a child process and hands back either the bytes it
 * wrote or the reason it failed. Profile, home and output all lie in one temporary folder per
 * call, which goes away on return, so the result is read into memory first. Every failure returns
 * early with the error filled and the bytes empty.
 */
#include "LibreOffice.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace norvix::testing {

int textFileEncoding() {
    return platform::codepage::textFileEncoding() == platform::codepage::TextFileEncoding::Utf8
               ? utf8Encoding
               : windows1250Encoding;
}

// csvFilter(33) ends in 44,34,33: the character codes of the comma and the double quote, then the
// encoding.
QString csvFilter(int encoding) {
    return QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,%1").arg(encoding);
}

Converted convertWithLibreOffice(const QString& file, const QString& convertTo,
                                 const QString& inputFilter, const QStringList& added) {
    Converted result;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        result.error = QStringLiteral("soffice is not installed (tools/setup.sh installs it)");
        return result;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error = QStringLiteral("no temporary folder: ") + work.errorString();
        return result;
    }
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outFolder = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);

    QStringList args{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--convert-to"),
        convertTo,
        QStringLiteral("--outdir"),
        outFolder,
    };
    if (!inputFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inputFilter;
    args << QFileInfo(file).absoluteFilePath();

    QProcess process;
    // Its own home too: LibreOffice also looks there for fonts and settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), work.path());
    environment.remove(QStringLiteral("DISPLAY"));
    // Added last, so an entry can replace HOME or bring DISPLAY back. The split is at the first
    // equals sign: A=b=c sets A to b=c.
    for (const QString& variable : added) {
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(soffice, args);
    // Three minutes for the conversion. After the kill, the second wait lets the child end before
    // the QProcess is destroyed.
    if (!process.waitForStarted() || !process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        result.error = QStringLiteral("soffice did not finish: ") + process.errorString();
        return result;
    }
    const QStringList produced = QDir(outFolder).entryList(QDir::Files);
    // The output folder started empty, so exactly one file must be there, whatever its name. An
    // exit code of 0 with nothing written is a failure too.
    if (process.exitCode() != 0 || produced.size() != 1) {
        // The last three texts go in with one arg() call, so a %1 inside soffice's own output is
        // not taken for a place to fill.
        result.error = QStringLiteral("soffice exited with %1, wrote %2: %3 %4")
                           .arg(process.exitCode())
                           .arg(produced.join(QLatin1Char(',')),
                                QString::fromLocal8Bit(process.readAllStandardOutput()),
                                QString::fromLocal8Bit(process.readAllStandardError()));
        return result;
    }
    QFile converted(QDir(outFolder).filePath(produced.first()));
    if (!converted.open(QIODevice::ReadOnly)) {
        result.error = converted.errorString();
        return result;
    }
    result.bytes = converted.readAll();
    return result;
}

} // namespace norvix::testing
