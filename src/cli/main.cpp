/*
 * Entry point of the command line tool, with the helpers that report its errors. main() first
 * decides from the raw arguments whether the command draws, creates the matching Qt application,
 * then looks the name up in one table and runs its function with UTF-8 streams on standard output
 * and error. The function's result becomes the exit code; a standard exception it throws is turned
 * into a message and a code here.
 */
#include "Commands.h"

#include "platform/ClerkError.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace norvix::cli;

namespace {

struct Command {
    const char* name;
    int (*run)(const QStringList&, Streams);
    // Whether the command, with these arguments, draws: it then needs the fonts of a
    // QGuiApplication, which runs offscreen.
    bool (*draws)(const QStringList&) = nullptr;
};

// The order here is also the order of the names in the usage line; a command without a third value
// never draws.
constexpr Command commands[] = {
    {"sql", runSql},
    {"pack", runPack},
    {"cnp", runCnp},
    {"password", runPassword},
    {"backup", runBackup},
    {"restore", runRestore},
    {"verify", runVerify},
    {"check", runCheck},
    {"stats", runStats, statsDraws},
    {"export", runExport, exportDraws},
};

// Set only when a command draws; quietGui() hands fatal messages on to it.
QtMessageHandler previousHandler = nullptr;

// What the GUI application says of its session (a runtime folder that a scheduled job has
// not) is no concern of the administrator's, whose standard error carries the command's own
// messages; only a fatal message goes through.
void quietGui(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int norvix::cli::usageError(Streams io, const QString& usage) {
    io.err << "usage: norvix-cli " << usage << Qt::endl;
    return 2;
}

int norvix::cli::failure(Streams io, const QString& message) {
    io.out.flush();
    io.err << message << Qt::endl;
    return 1;
}

int norvix::cli::outputWritten(Streams io, const QString& command) {
    // The stream buffers, so a failed write may show in its status only after the flush.
    io.out.flush();
    if (io.out.status() == QTextStream::Ok)
        return 0;
    return failure(io,
                   QStringLiteral("norvix-cli %1: the output could not be written").arg(command));
}

int norvix::cli::failure(Streams io, const std::exception& error) {
    const auto* engine = dynamic_cast<const norvix::platform::ClerkError*>(&error);
    return failure(io, engine != nullptr ? engine->message() : QString::fromUtf8(error.what()));
}

int main(int argc, char** argv) {
    // Read from argv because no application exists yet, and which one to create depends on them;
    // index 2 skips the program and the command name.
    QStringList given;
    for (int i = 2; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const bool draws =
        argc > 1 && std::any_of(std::begin(commands), std::end(commands), [&](const Command& c) {
            return c.draws != nullptr && qstrcmp(argv[1], c.name) == 0 && c.draws(given);
        });
    if (draws) {
        // Has to be in the environment before QGuiApplication is constructed, which picks its
        // platform plugin then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler = qInstallMessageHandler(quietGui);
    }
    const std::unique_ptr<QCoreApplication> application =
        draws ? std::make_unique<QGuiApplication>(argc, argv)
              : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    Streams io{out, err};

    QStringList args = application->arguments().mid(1);
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        for (const Command& command : commands) {
            if (name != QLatin1String(command.name))
                continue;
            try {
                return command.run(args, io);
            } catch (const norvix::store::UnconfirmedWriteError& warning) {
                // Handlers are tried in order, so this case stands ahead of the general one, which
                // would give 1 instead of 3.
                io.err << "norvix-cli " << name << ": avertisment: " << warning.message()
                       << Qt::endl;
                return unconfirmedExit;
            } catch (const std::exception& error) {
                return failure(io, error);
            }
        }
    }
    // Reached without a command or with a name the table lacks.
    QStringList names;
    for (const Command& command : commands)
        names << QLatin1String(command.name);
    return usageError(io, names.join(QLatin1Char('|')) + QStringLiteral(" ..."));
}
