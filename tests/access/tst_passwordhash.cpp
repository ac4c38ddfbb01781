/*
 * Exercises the password hashing through its three calls: make turns a password into stored text,
 * isHash recognises that text, and verify compares a typed password with it. The tests pin the
 * stored format, the random salt, exact matching of the typed characters, and refusal of stored
 * text in another form. The two data-driven tests take their rows from the _data slot of the same
 * name.
 */
#include "access/core/PasswordHash.h"

#include <QTest>

using norvix::access::PasswordHash;

class TestPasswordHash : public QObject {
    Q_OBJECT

private slots:
    void storedFormIsArgon2idAtInteractiveLimits() {
        const QString stored = PasswordHash::make(QStringLiteral("Secret7"));
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")));
        QVERIFY(!stored.contains(QLatin1String("Secret7")));
        QVERIFY(PasswordHash::isHash(stored));
    }

    // Two calls with one password must differ, so stored values can't be compared with each other;
    // a match has to go through verify, which works with either of them.
    void saltMakesEveryStoredFormDifferent() {
        const QString first = PasswordHash::make(QStringLiteral("acelasi"));
        const QString second = PasswordHash::make(QStringLiteral("acelasi"));
        QVERIFY(first != second);
        QVERIFY(PasswordHash::verify(QStringLiteral("acelasi"), first));
        QVERIFY(PasswordHash::verify(QStringLiteral("acelasi"), second));
    }

    void verify_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        const QString max = QString(32, QLatin1Char('x'));
        QTest::newRow("same") << "Parola1"
                              << "Parola1" << true;
        QTest::newRow("letter case counts") << "Parola1"
                                            << "parola1" << false;
        QTest::newRow("all capitals") << "Parola1"
                                      << "PAROLA1" << false;
        QTest::newRow("trailing blank counts") << "Parola1"
                                               << "Parola1 " << false;
        QTest::newRow("prefix only") << "Parola1"
                                     << "Parola" << false;
        QTest::newRow("empty typed") << "Parola1"
                                     << "" << false;
        QTest::newRow("32 characters") << max << max << true;
        QTest::newRow("33 typed for 32 stored") << max << (max + QLatin1Char('x')) << false;
        QTest::newRow("Romanian letters")
            << QStringLiteral("ĂÂÎŞŢ ăâîşţ") << QStringLiteral("ĂÂÎŞŢ ăâîşţ") << true;
        // The two letters look alike but are U+015E and U+0218, so a match here would mean the
        // input had been folded before hashing.
        QTest::newRow("cedilla is not comma below")
            << QStringLiteral("Ş") << QStringLiteral("Ș") << false;
    }

    void verify() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(PasswordHash::verify(typed, PasswordHash::make(password)), matches);
    }

    void valuesNotOfOursMatchNothing_data() {
        QTest::addColumn<QString>("stored");
        // A genuine hash of the password typed in the check, so the rows cut, altered or
        // lengthened from it can be refused only because of that change.
        const QString good = PasswordHash::make(QStringLiteral("abc"));
        QTest::newRow("empty") << QString();
        QTest::newRow("the password itself") << QStringLiteral("abc");
        QTest::newRow("older shuffled encoding") << QStringLiteral(" #b%a&c");
        QTest::newRow("truncated") << good.left(good.size() - 5);
        // replace edits its string in place, so the row works on a copy and good stays whole for
        // the row after it.
        QTest::newRow("argon2i, not argon2id")
            << QString(good).replace(QLatin1String("$argon2id$"), QLatin1String("$argon2i$"));
        QTest::newRow("overlong") << (good + QString(200, QLatin1Char('A')));
    }

    void valuesNotOfOursMatchNothing() {
        QFETCH(QString, stored);
        QVERIFY(!PasswordHash::verify(QStringLiteral("abc"), stored));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
