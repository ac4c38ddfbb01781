#include "CliRunner.h"
#include "RegisterFixture.h"

#include "app/Unit1.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"
#include "store/DbfFile.h"
#include "store/Query.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using norvix::store::DbfFile;
using norvix::store::Query;

namespace {

// The persons of the table: every IDOM and every name, as stored.
struct Stored {
    QStringList ids;
    QStringList names;
};

Stored stored(const QString& table) {
    Query q;
    q.addLine(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    q.open();
    Stored result;
    for (q.first(); !q.atEnd(); q.next()) {
        result.ids << q.text(QStringLiteral("IDOM"));
        result.names << q.text(QStringLiteral("NUMEP"));
    }
    return result;
}

// A second computer's program: its own program folder, settings and runtime folders, so that
// nothing but the data folder joins it to this one, whose Data it reaches through a link, as a
// network share would be mounted.
class OtherComputer {
public:
    explicit OtherComputer(const QString& sharedData) {
        QFile::link(sharedData, home_.filePath(QStringLiteral("Data")));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("NORVIX_HOME"), home_.path());
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"),
                            home_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                            home_.filePath(QStringLiteral("run")));
        QDir().mkpath(home_.filePath(QStringLiteral("run")));
    }

    QString table() const { return home_.filePath(QStringLiteral("Data/Om.dbf")); }

    // `count` persons added one statement at a time, none naming an IDOM, each allowed to wait
    // a second at most for another program's lock.
    void startAdding(QProcess& process, int count) const {
        QStringList script{QStringLiteral("for i in $(seq 1 %1); do").arg(count),
                           QStringLiteral("\"$0\" sql --wait 1 --param NUMEP=\"LINIE $i\" "
                                          "--param LOCALIT=ARINI --param SEX=F --param DECEDAT=NU "
                                          "'INSERT INTO \"%1\"' '(NUMEP, LOCALIT, SEX, DECEDAT)' "
                                          "'VALUES (:NUMEP, :LOCALIT, :SEX, :DECEDAT)' "
                                          ">/dev/null || exit 1; done")
                               .arg(table())};
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), script.join(u' '), cliPath()});
    }

private:
    QTemporaryDir home_;
    QProcessEnvironment environment_;
};

} // namespace

class TestTwoPrograms : public QObject {
    Q_OBJECT

private slots:
    // The register adds persons through its form while a program of another computer adds a
    // few hundred through norvix-cli: no write fails or waits past a second, every person is
    // stored once, no two share an identifier, and the register shows the other's persons
    // when its window is next activated.
    void addingFromTwoComputersAtOnce() {
        RegisterFixture fixture;
        const OtherComputer other(fixture.Form1->DataFolder);
        // A write of the register that waited longer would fail, and be told.
        DbfFile::setLockWait(std::chrono::seconds(1));
        QStringList errors;
        QTimer errorWatch;
        connect(&errorWatch, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errors << box->text();
                box->close();
            }
        });
        errorWatch.start(20);

        constexpr int byCommandLine = 200;
        int byForm = 0;
        QProcess adding;
        fixture.withRegisterOpen([&] {
            other.startAdding(adding, byCommandLine);
            QVERIFY(adding.waitForStarted());
            while (adding.state() != QProcess::NotRunning || byForm < 10) {
                const QString name = QStringLiteral("FORMULAR %1").arg(++byForm);
                RegisterFixture::whenModal(fixture.AddOm.get(), [&] {
                    fixture.AddOm->Nume->setText(name);
                    fixture.AddOm->Localit->setEditText(QStringLiteral("VALEA"));
                    fixture.AddOm->DataN->setDate(QDate(1980, 5, 1));
                    QTest::mouseClick(fixture.AddOm->LbSpeedButton1, Qt::LeftButton);
                });
                QTest::mouseClick(fixture.Evidente->BitBtn1, Qt::LeftButton);
                // The register stands on the person it has just added.
                QCOMPARE(fixture.Evidente->Ox->text(QStringLiteral("NUMEP")), name);
                adding.waitForFinished(0);
            }
            QCOMPARE(adding.exitStatus(), QProcess::NormalExit);
            QVERIFY2(adding.exitCode() == 0, adding.readAllStandardError().constData());

            // One more from the other computer: shown once the clerk comes back to the window.
            QProcess last;
            other.startAdding(last, 1);
            QVERIFY(last.waitForFinished(30000));
            QCOMPARE(last.exitCode(), 0);
            const int total = byCommandLine + 1 + byForm;
            QVERIFY(fixture.Evidente->Ox->count() < total);
            QEvent activated(QEvent::WindowActivate);
            QApplication::sendEvent(fixture.Evidente.get(), &activated);
            QCOMPARE(fixture.Evidente->Ox->count(), total);
            QCOMPARE(fixture.Evidente->TotalPers->text(), QString::number(total));
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

        const Stored rows = stored(fixture.tablePath());
        QCOMPARE(rows.names.size(), byCommandLine + 1 + byForm);
        QCOMPARE(QSet<QString>(rows.ids.begin(), rows.ids.end()).size(), rows.ids.size());
        QCOMPARE(QSet<QString>(rows.names.begin(), rows.names.end()).size(),
                 byCommandLine + byForm); // the last one is a second "LINIE 1"
        qInfo("%d persons by the form, %d by the command line", byForm, byCommandLine + 1);
    }
};

QTEST_MAIN(TestTwoPrograms)
#include "tst_two_programs.moc"
