#pragma once

#include <QStringList>
#include <QTextStream>

#include <exception>

// The commands of norvix-cli. Each takes the arguments after its name and returns the exit
// code: 0 success, 1 an error of the engine or of a file (its message on standard error),
// 2 a wrong command line (with a usage line).
namespace norvix::cli {

struct Streams {
    QTextStream& out;
    QTextStream& err;
};

int runSql(const QStringList& args, Streams io);
int runPack(const QStringList& args, Streams io);
int runCnp(const QStringList& args, Streams io);
int runPassword(const QStringList& args, Streams io);
int runBackup(const QStringList& args, Streams io);
int runRestore(const QStringList& args, Streams io);
int runVerify(const QStringList& args, Streams io);
int runCheck(const QStringList& args, Streams io);
int runStats(const QStringList& args, Streams io);
bool statsDraws(const QStringList& args); // with --png
int runExport(const QStringList& args, Streams io);
bool exportDraws(const QStringList& args); // a Word or RTF document, measured as on a screen

// The exit code of a change that was made (committed: running it again would make it twice) but
// whose last step the disk did not confirm; main() says so on standard error.
constexpr int unconfirmedExit = 3;

// Prints "usage: norvix-cli USAGE" to standard error and gives 2.
int usageError(Streams io, const QString& usage);

// Prints `message` to standard error, after whatever standard output holds so far, and gives 1.
int failure(Streams io, const QString& message);

// Flushes standard output: 0, or 1 with a message naming the command when not all of it could
// be written (a full disk, a closed pipe), so that output cut short never passes for whole.
int outputWritten(Streams io, const QString& command);

// The same with the failure's own message (the engine's as it words it). main() reports this
// way whatever a command throws, so a command catches only what it reports otherwise.
int failure(Streams io, const std::exception& error);

} // namespace norvix::cli
