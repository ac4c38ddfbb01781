/*
 * Checks the cnp command of norvix-cli, which prints one tab-separated line for each code given:
 * the code, the verdict, the sex and the birth date. Incorrect codes are an answer and not a
 * failure, so the exit code stays 0.
 */
#include "platform/DateFormat.h"

#include "CliRunner.h"

#include <QTest>

class TestCliCnp : public QObject {
    Q_OBJECT

private slots:
    void oneLinePerCode() {
        // A code that yields no birth date is shown with the current date, so the expected lines
        // need it.
        const QString today = norvix::platform::dates::toText(QDate::currentDate());
        const CliResult run = runCli({QStringLiteral("cnp"), QStringLiteral("1800101000001"),
                                      QStringLiteral("7000229000006"), QStringLiteral("2850315"),
                                      QStringLiteral("12A"), QString()});
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errText(), QString());
        // An incorrect code still shows what its digits tell: 2850315 is too short, yet gives a
        // woman born on 15.03.1985. The empty code gives no sex either.
        const QStringList expected{
            QStringLiteral("1800101000001\tcorect\tbărbătesc\t01.01.1980"),
            QStringLiteral("7000229000006\tincorect\tbărbătesc\t29.02.2000"),
            QStringLiteral("2850315\tincorect\tfemeiesc\t15.03.1985"),
            QStringLiteral("12A\tincorect\tbărbătesc\t") + today,
            QStringLiteral("\tincorect\t\t") + today,
        };
        QCOMPARE(run.outText(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void noCodeIsAUsageError() {
        const CliResult run = runCli({QStringLiteral("cnp")});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.outText(), QString());
        QVERIFY(run.errText().startsWith(QStringLiteral("usage: norvix-cli cnp")));
    }
};

QTEST_GUILESS_MAIN(TestCliCnp)
#include "tst_cli_cnp.moc"
