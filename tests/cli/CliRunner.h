#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built norvix-cli as an administrator would and captures what it says.
struct CliResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
    // Standard output split at line ends, without the empty piece after the last one.
    QStringList outLines() const;
};

// `input` is written to its standard input, which is then closed. The environment is this
// process's (NORVIX_HOME included) with `extra` laid over it.
CliResult runCli(const QStringList& args, const QByteArray& input = {},
                 const QProcessEnvironment& extra = {});

QString cliPath();

// The exit code and what the program said, for a failed check's message.
QString describe(const CliResult& result);

// Runs `run` once and checks its exit code, showing what the program said when it differs.
#define QVERIFY_CLI(run, expectedExit)                                                             \
    do {                                                                                           \
        const CliResult result_ = (run);                                                           \
        QVERIFY2(result_.exitCode == (expectedExit), qPrintable(describe(result_)));               \
    } while (false)
