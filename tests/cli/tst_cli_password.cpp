/*
 * Tests the password command of norvix-cli with its actions set, check and clear. The password
 * goes in through standard input or a terminal; the result is read back from the machine record,
 * which this process and the command share. Each test and each data row starts with an empty
 * record, because init clears it first. Success is silent, a refusal gives exit code 1 with a
 * message, and a wrong command line gives 2.
 */
#include "CliRunner.h"
#include "ProgramFolderFixture.h"
#include "access/core/PasswordHash.h"
#include "store/MachineRecord.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#ifndef Q_OS_WIN
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using norvix::access::PasswordHash;
namespace machinerecord = norvix::store::machinerecord;

namespace {

// Reads the record anew at each call, since the command changes it from another process.
QString stored() {
    return machinerecord::read(machinerecord::passwordName);
}

} // namespace

class TestCliPassword : public QObject {
    Q_OBJECT

    ProgramFolderFixture folder;

private slots:
    // Runs before each data row too, so a password stored by one row cannot help or disturb the
    // next.
    void init() { machinerecord::write(machinerecord::passwordName, QString()); }

    void set_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("password"); // the one stored after, empty when none
        // The longest password accepted. The rows for 32 and 33 characters stand on the two sides
        // of the limit.
        const QByteArray max(32, 'k');
        QTest::newRow("same twice") << QByteArray("Primarie7\nPrimarie7\n") << 0 << "Primarie7";
        QTest::newRow("CR LF line ends")
            << QByteArray("Primarie7\r\nPrimarie7\r\n") << 0 << "Primarie7";
        QTest::newRow("last line without its end") << QByteArray("abc\nabc") << 0 << "abc";
        // Letters outside ASCII: four characters, but six bytes in UTF-8.
        QTest::newRow("Romanian letters") << QByteArray("Ţară\nŢară\n") << 0 << "Ţară";
        QTest::newRow("32 characters")
            << (max + '\n' + max + '\n') << 0 << QString::fromLatin1(max);
        QTest::newRow("33 characters") << (max + "k\n" + max + "k\n") << 1 << "";
        // The two lines differ only in the case of the first letter, so the comparison must
        // respect case.
        QTest::newRow("mismatch") << QByteArray("Primarie7\nprimarie7\n") << 1 << "";
        QTest::newRow("only one line") << QByteArray("Primarie7\n") << 1 << "";
        QTest::newRow("no input") << QByteArray() << 1 << "";
        // Two equal lines are not enough: an empty password is refused, although the repetition
        // matches.
        QTest::newRow("empty twice") << QByteArray("\n\n") << 1 << "";
    }

    void set() {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, password);
        const CliResult run = runCli({QStringLiteral("password"), QStringLiteral("set")}, input);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        // There is a message exactly when the command fails.
        QCOMPARE(run.err.isEmpty(), exitCode == 0);
        // After a refusal the record must be as empty as init left it.
        if (password.isEmpty()) {
            QCOMPARE(stored(), QString());
            return;
        }
        // The record holds an Argon2id hash. Its salt makes the text differ from run to run, so
        // the password is verified against it and not compared with a fixed value.
        QVERIFY(stored().startsWith(QLatin1String("$argon2id$")));
        QVERIFY(PasswordHash::verify(password, stored()));
    }

    // The new password and its repetition differ in one letter's case, and the old hash must
    // survive the refusal character for character.
    void failedSetKeepsTheOldPassword() {
        machinerecord::write(machinerecord::passwordName,
                             PasswordHash::make(QStringLiteral("vechi")));
        const QString before = stored();
        QCOMPARE(runCli({QStringLiteral("password"), QStringLiteral("set")}, "nou\nnoU\n").exitCode,
                 1);
        QCOMPARE(stored(), before);
    }

    void check_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("right") << QByteArray("Primarie7\n") << 0;
        QTest::newRow("right, CR LF") << QByteArray("Primarie7\r\n") << 0;
        QTest::newRow("letter case") << QByteArray("PRIMARIE7\n") << 1;
        QTest::newRow("longer") << QByteArray("Primarie77\n") << 1;
        // 10009 bytes that begin with the right password and have no line end: a check that cut
        // the line short would accept them.
        QTest::newRow("very long line") << (QByteArray("Primarie7") + QByteArray(10000, 'x')) << 1;
        QTest::newRow("empty line") << QByteArray("\n") << 1;
        QTest::newRow("no input") << QByteArray() << 1;
    }

    // The value is made by one process and checked by another: nothing of it lives in memory.
    void check() {
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        QCOMPARE(
            runCli({QStringLiteral("password"), QStringLiteral("set")}, "Primarie7\nPrimarie7\n")
                .exitCode,
            0);
        const CliResult run = runCli({QStringLiteral("password"), QStringLiteral("check")}, typed);
        QCOMPARE(run.exitCode, exitCode);
        // The search ignores case, so it also catches a message that repeats PRIMARIE7 or
        // Primarie77 as typed.
        QVERIFY(!run.errText().contains(QLatin1String("Primarie7"), Qt::CaseInsensitive));
        QVERIFY(run.out.isEmpty());
    }

    // Nothing is stored after init, so the refusal must say so and not look like a wrong password.
    void checkWithoutPasswordSaysSo() {
        const CliResult run = runCli({QStringLiteral("password"), QStringLiteral("check")}, "x\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.errText().contains(QLatin1String("no administrator password")));
    }

    void clearRemovesThePassword() {
        machinerecord::write(machinerecord::passwordName,
                             PasswordHash::make(QStringLiteral("abc")));
        QCOMPARE(runCli({QStringLiteral("password"), QStringLiteral("clear")}).exitCode, 0);
        QCOMPARE(stored(), QString());
        // An emptied record must not let the former password through.
        QCOMPARE(runCli({QStringLiteral("password"), QStringLiteral("check")}, "abc\n").exitCode,
                 1);
    }

    // A folder where the record's file should be: unreadable for everyone, root included.
    void unreadableRecordFails_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("set") << "set";
        QTest::newRow("clear") << "clear";
        QTest::newRow("check") << "check";
    }

    // Each action has to report that the record cannot be used, and set must not claim success.
    void unreadableRecordFails() {
        QFETCH(QString, action);
        // The QSettings object serves only to learn the path of the file.
        const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Korvane"), QStringLiteral("30"))
                                 .fileName();
        // The file has to go first, because a folder cannot be made under the name of an existing
        // file.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        const CliResult run = runCli({QStringLiteral("password"), action}, "abc\nabc\n");
        // Removed before the checks: a failing check returns at once, and the folder left behind
        // would block the record for the tests that follow.
        QDir().rmdir(file);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(QLatin1String("Erori")), run.err.constData());
    }

    void wrongCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{QStringLiteral("password")};
        QTest::newRow("unknown") << QStringList{QStringLiteral("password"), QStringLiteral("show")};
        // The password is taken from the input only, so one given as an argument is a usage error.
        QTest::newRow("password as argument")
            << QStringList{QStringLiteral("password"), QStringLiteral("set"), QStringLiteral("x")};
    }

    void wrongCommandLine() {
        QFETCH(QStringList, args);
        // This input would be good enough to set a password. The empty record at the end shows
        // that nothing was carried out.
        const CliResult run = runCli(args, "x\nx\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.errText().startsWith(QLatin1String("usage: norvix-cli password")));
        QCOMPARE(stored(), QString());
    }

#ifndef Q_OS_WIN
    // On a terminal the prompts appear and what is typed is not echoed back.
    void terminalDoesNotEcho() {
        int master = -1;
        // The child gets a new terminal as its input, output and error channel, and the parent
        // holds the other end in master. With a plain pipe there would be no echo to test.
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        if (child == 0) {
            execl(NORVIX_BINARY_DIR "/norvix-cli", "norvix-cli", "password", "set",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. The child must end here, or it would go on running the
            // tests as a second copy; the parent then sees 127 instead of 0.
            _exit(127);
        }
        QByteArray screen;
        // Reads until `wanted` shows; a child that died or a long silence ends the wait.
        auto readUntil = [&](const QByteArray& wanted) {
            // The text is searched from the start of the output, since a prompt may arrive in
            // pieces.
            while (!screen.contains(wanted)) {
                pollfd ready{master, POLLIN, 0};
                // The 30 seconds count for each wait, not for the whole dialogue.
                if (::poll(&ready, 1, 30000) <= 0)
                    return false;
                char buffer[256];
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got <= 0)
                    return false;
                screen.append(buffer, got);
            }
            return true;
        };
        QVERIFY(readUntil("New password: "));
        // Typed only after the prompt has shown. Earlier the terminal might still echo, and the
        // password would appear on the screen through no fault of the prompt.
        QCOMPARE(::write(master, "Taina123\n", 9), ssize_t(9));
        QVERIFY(readUntil("Repeat it: "));
        QCOMPARE(::write(master, "Taina123\n", 9), ssize_t(9));
        // This byte is not expected, so the call reads on until the child closes its end. Its
        // result is therefore not checked.
        readUntil("\x01"); // to the end of the output
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        ::close(master);
        // The exit status is meaningful only if the child ended by itself and not by a signal.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(!screen.contains("Taina123"), screen.constData());
        QVERIFY(PasswordHash::verify(QStringLiteral("Taina123"), stored()));
    }
#endif
};

QTEST_GUILESS_MAIN(TestCliPassword)
#include "tst_cli_password.moc"
