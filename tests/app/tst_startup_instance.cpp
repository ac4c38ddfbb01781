/*
 * Checks that only the first copy of the program runs on and that a later one asks it to come
 * forward and then ends. Some tests put two SingleInstance objects in this process, others start
 * the built program as real processes; they all meet in one temporary runtime folder, which has to
 * be set before the first claim. The last tests check how a window is restored and activated.
 */
#include "platform/SingleInstance.h"
#include "platform/widgets/Application.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using norvix::platform::SingleInstance;

namespace {

// Copies meet by title, so this has to be the one the built program uses; otherwise the instance
// claimed here would never hear from a started copy.
const QString title = QStringLiteral("Norvix 1.01");

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_; // the user's private runtime folder for this test

    // A copy of the program with a program folder and a configuration folder of its own, so
    // that what it touches can be told apart; the copies meet only through the user's runtime
    // folder, as two copies started from two folders would.
    struct Copy {
        QTemporaryDir home;
        QTemporaryDir config;
        // Declared last and so destroyed first: a process still running is killed before its two
        // folders are removed.
        QProcess process;

        bool touchedData() const {
            return QFileInfo::exists(home.filePath(QStringLiteral("Data"))) ||
                   QFileInfo::exists(config.filePath(QStringLiteral("Korvane")));
        }
        // The record file exists once the start sequence has written it, which shows from outside
        // that the copy got past the instance check.
        bool loaded() const {
            return QFileInfo::exists(config.filePath(QStringLiteral("Korvane/30.ini")));
        }
        bool waitForEnd() {
            // waitForFinished returns false for a process that has already ended, so the state is
            // asked first.
            return process.state() == QProcess::NotRunning || process.waitForFinished(20000);
        }
    };

    void start(Copy& copy) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NORVIX_HOME"), copy.home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), copy.config.path());
        // Lets the copy open its windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        copy.process.setProcessEnvironment(environment);
        copy.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.process.start(QStringLiteral(NORVIX_BINARY_DIR "/Norvix"), {});
        QVERIFY(copy.process.waitForStarted(10000));
    }

private slots:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        // A runtime folder is expected to be open to its owner alone, and Qt checks this for
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }

    void laterCopyInTheSameSessionAsksTheFirst() {
        SingleInstance first(title);
        QVERIFY(first.claim());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        SingleInstance second(title);
        QVERIFY(!second.claim());
        // The request reaches the first instance through the event loop, so it is waited for and
        // not read at once.
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(first.serverName().startsWith(runtime_.path()));
    }

    void anotherTitleIsAnotherProgram() {
        SingleInstance first(title);
        QVERIFY(first.claim());
        SingleInstance other(QStringLiteral("Alt program"));
        QVERIFY(other.claim());
    }

    void socketLeftByACrashedCopyIsTakenOver() {
        const QString name = SingleInstance(title).serverName();
        // A plain file at the socket's path stands for the leftover, as nobody listens behind it.
        // The second claim must still fail, which shows that the first really listens there after
        // taking over.
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(title);
        QVERIFY(first.claim());
        SingleInstance second(title);
        QVERIFY(!second.claim());
    }

    void realSecondCopyEndsWithoutTouchingTheData() {
        SingleInstance first(title);
        QVERIFY(first.claim());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        Copy second;
        start(second);
        // The first instance lives in this process, so the event loop has to run here for the
        // started copy to be answered.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 20000);
        QVERIFY(second.waitForEnd());
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(!second.touchedData());
    }

    void twoRealCopies() {
        Copy first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(first.loaded(), 30000);

        Copy second;
        start(second);
        QVERIFY(second.waitForEnd());
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(!second.touchedData());
        QCOMPARE(first.process.state(), QProcess::Running);

        // With the first copy gone, a new one is the first again.
        first.process.kill();
        QVERIFY(first.waitForEnd());
        // A killed process cannot clean up, so the third copy also has to cope with what the first
        // left. Its configuration folder is new, so loaded() cannot be satisfied by the first
        // copy's record.
        Copy third;
        start(third);
        QTRY_VERIFY_WITH_TIMEOUT(third.loaded(), 30000);
        QCOMPARE(third.process.state(), QProcess::Running);
        third.process.kill();
        QVERIFY(third.waitForEnd());
    }

    void minimisedWindowIsRestored() {
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        norvix::platform::Application::bringForward(&window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        QWidget maximised;
        maximised.showMaximized();
        // Both state bits are set now; bringing the window forward must clear only the minimised
        // one and leave it maximised, not shrink it to normal size.
        maximised.setWindowState(maximised.windowState() | Qt::WindowMinimized);
        norvix::platform::Application::bringForward(&maximised);
        QCOMPARE(maximised.windowState(), Qt::WindowMaximized);
    }

    void shownWindowIsActivated() {
        QWidget back;
        QWidget front;
        back.show();
        front.show();
        // The front window is made active first, so the back window has to gain the activation
        // through bringForward.
        QApplication::setActiveWindow(&front);
        QVERIFY(QTest::qWaitForWindowActive(&front));
        norvix::platform::Application::bringForward(&back);
        QVERIFY(QTest::qWaitForWindowActive(&back));
        QVERIFY(!back.isMinimized());
    }
};

int main(int argc, char** argv) {
    norvix::platform::Application application(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_instance.moc"
