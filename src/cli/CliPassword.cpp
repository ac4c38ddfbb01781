/*
 * Sets, clears or checks the administrator password kept in the machine record. Passwords come
 * from standard input rather than from the arguments, with the echo off at a terminal. Setting
 * stores what PasswordHash::make returns, and checking hands the typed text and that stored value
 * to PasswordHash::verify. Exceptions from any action end in runPassword, which reports them as a
 * failure.
 */
#include "Commands.h"

#include "access/core/PasswordHash.h"
#include "store/MachineRecord.h"

#include <QtGlobal>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

using norvix::access::PasswordHash;
using norvix::cli::Streams;
namespace machinerecord = norvix::store::machinerecord;

namespace {

// Far beyond any stored password; a longer line is read to its end and never matches.
constexpr qsizetype maxLineBytes = 4096;

// Turns the terminal's echo off while it lives, when standard input is a terminal.
class EchoOff {
public:
    // Becomes active only when the old mode was read and the new one was accepted, so the
    // destructor restores nothing it did not change. Piped or redirected input leaves it inactive.
    EchoOff() {
#ifdef Q_OS_WIN
        console_ = GetStdHandle(STD_INPUT_HANDLE);
        active_ = console_ != INVALID_HANDLE_VALUE && GetConsoleMode(console_, &saved_) &&
                  SetConsoleMode(console_, saved_ & ~DWORD(ENABLE_ECHO_INPUT));
#else
        active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // ECHONL still shows the line break of the Enter key, so the next output starts on a
            // fresh line. Windows has no such mode; there the destructor writes the line break
            // itself.
            quiet.c_lflag |= ECHONL;
            active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!active_)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(console_, saved_);
        std::fputc('\n', stderr);
#else
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
#endif
    }
    // A copy would restore the terminal a second time, perhaps while another object still needs
    // the echo off.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool terminal() const {
        return active_;
    }

private:
#ifdef Q_OS_WIN
    HANDLE console_ = INVALID_HANDLE_VALUE;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
    bool active_ = false;
};

bool readByte(char& byte) {
#ifdef Q_OS_WIN
    return _read(0, &byte, 1) == 1;
#else
    // A read interrupted by a signal is tried again; the end of input and other errors both return
    // false.
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
#endif
}

// One line of standard input without its line end, read byte by byte so that no copy of it
// stays behind in a stream buffer. Nothing when the input ends before any byte of the line.
std::optional<QString> readSecretLine(Streams io, const QString& prompt) {
    // The echo goes off before the prompt appears, so an answer typed at once is not shown. With
    // piped input there is no prompt.
    EchoOff echo;
    if (echo.terminal()) {
        io.err << prompt;
        io.err.flush();
    }
    QByteArray bytes;
    // A line that fits in this room is not moved to a larger buffer, which would leave its old
    // bytes behind in freed memory.
    bytes.reserve(64);
    // Tells an empty line from the end of input: Enter alone gives an empty string, no byte at all
    // gives nullopt.
    bool any = false;
    bool overlong = false;
    char byte = 0;
    while (readByte(byte)) {
        any = true;
        if (byte == '\n')
            break;
        if (bytes.size() < maxLineBytes)
            bytes.append(byte);
        else
            overlong = true;
    }
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    std::optional<QString> line;
    if (any)
        line = overlong ? QString(maxLineBytes + 1, QLatin1Char(' '))
#ifdef Q_OS_WIN
                        : QString::fromLocal8Bit(bytes);
#else
                        : QString::fromUtf8(bytes);
#endif
    // sodium_memzero is used because a plain memset just before the buffer is freed may be
    // optimized away.
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return line;
}

// fill() detaches a shared string and would overwrite only the new copy, so keep no other QString
// of the secret.
void wipe(std::optional<QString>& text) {
    if (text)
        text->fill(QChar(0));
}

int fail(Streams io, const QString& message) {
    return norvix::cli::failure(io, QStringLiteral("norvix-cli password: ") + message);
}

int setPassword(Streams io) {
    // Both lines are read before anything is judged, and each check sets the code instead of
    // returning, so that the wiping below is reached whichever check fails.
    std::optional<QString> first = readSecretLine(io, QStringLiteral("New password: "));
    std::optional<QString> second = readSecretLine(io, QStringLiteral("Repeat it: "));
    int code = 0;
    if (!first || !second)
        code = fail(io, QStringLiteral("the password must be given twice, one line each"));
    else if (*first != *second)
        code = fail(io, QStringLiteral("the two passwords differ; nothing is stored"));
    else if (first->isEmpty())
        code = fail(io, QStringLiteral("the password is empty; use \"password clear\" to remove "
                                       "it"));
    else if (first->size() > norvix::access::passwordMaxLength)
        code = fail(io, QStringLiteral("the password is longer than %1 characters")
                            .arg(norvix::access::passwordMaxLength));
    else
        machinerecord::write(machinerecord::passwordName, PasswordHash::make(*first));
    wipe(first);
    wipe(second);
    return code;
}

int checkPassword(Streams io) {
    // Looked up first, so that no password is asked for when none is set.
    const QString stored = machinerecord::read(machinerecord::passwordName);
    if (stored.isEmpty())
        return fail(io, QStringLiteral("no administrator password is set"));
    std::optional<QString> typed = readSecretLine(io, QStringLiteral("Password: "));
    // A missing line counts as a mismatch and never reaches verify.
    const bool matches = typed && PasswordHash::verify(*typed, stored);
    wipe(typed);
    if (!matches)
        return fail(io, QStringLiteral("the password is not the stored one"));
    return 0;
}

} // namespace

int norvix::cli::runPassword(const QStringList& args, Streams io) {
    const QString usage = QStringLiteral("password set|clear|check");
    if (args.size() != 1)
        return usageError(io, usage);
    try {
        const QString& action = args.first();
        if (action == QLatin1String("set"))
            return setPassword(io);
        if (action == QLatin1String("clear")) {
            // Clearing writes an empty text, and checkPassword takes an empty record as no
            // password set.
            machinerecord::write(machinerecord::passwordName, QString());
            return 0;
        }
        if (action == QLatin1String("check"))
            return checkPassword(io);
        return usageError(io, usage);
    } catch (const std::exception& error) {
        return fail(io, QString::fromUtf8(error.what()));
    }
}
