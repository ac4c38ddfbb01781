/*
 * Checks what CnpCode derives from a Romanian personal code: whether it is correct, the sex and
 * the birth date. The three are independent, so a code that is not correct can still give a sex
 * and a date, and each row states all of them. A table drives the non-empty codes, and the empty
 * code has a test of its own.
 */
#include "register/core/CnpCode.h"

#include <QTest>

using norvix::registering::CnpCode;

namespace {
// Passed as the fallback birth date. It matches no date written in the table, so a row expecting
// `today` shows that no date could be read.
const QDate today(2026, 12, 20);
}

class TestCnpCode : public QObject {
    Q_OBJECT

private slots:
    void derivations_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("corect");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("born");

        // Digits 1, 5 and 7 count as a man; the others, 3 and 9 among them, and anything that is
        // not a plain digit count as a woman.
        const QString man = QStringLiteral("bărbătesc");
        const QString woman = QStringLiteral("femeiesc");
        // Weighted sum 65, remainder 10 becomes 1.
        QTest::newRow("remainder 10") << "1800101000001" << true << man << QDate(1980, 1, 1);
        // The weights 2 7 9 1 4 6 3 give 4+56+45+0+12+6+15 = 138, and 138 mod 11 is 6, the control
        // digit.
        QTest::newRow("woman 1985") << "2850315000006" << true << woman << QDate(1985, 3, 15);
        QTest::newRow("29 Feb 2000") << "5000229000002" << true << man << QDate(2000, 2, 29);
        QTest::newRow("6 is a woman of the 2000s")
            << "6001015000001" << true << woman << QDate(2000, 10, 15);
        // The check reads 7 as the 1900s, where 29 February 1900 does not exist.
        QTest::newRow("7: check in 1900s") << "7000229000006" << false << man << QDate(2000, 2, 29);
        QTest::newRow("7: born in 2000s") << "7850315000005" << true << man << QDate(2085, 3, 15);
        QTest::newRow("8: woman, 1900s check")
            << "8191231000002" << true << woman << QDate(2019, 12, 31);
        // 9 the other way round: checked in the 2000s, born in the 1900s.
        QTest::newRow("9") << "9850315000009" << true << woman << QDate(1985, 3, 15);
        // The control digit is right (49 mod 11 is 5), so the date alone makes the code incorrect.
        QTest::newRow("no 29 Feb 1900") << "1000229000005" << false << man << today;
        QTest::newRow("wrong control digit")
            << "1800101000002" << false << man << QDate(1980, 1, 1);
        // This row and the next two carry the right control digit, 69 mod 11 being 3 here; the
        // first digit alone rules them out.
        QTest::newRow("3 never correct") << "3800101000003" << false << woman << QDate(1980, 1, 1);
        QTest::newRow("4 never correct") << "4800101000005" << false << woman << QDate(1980, 1, 1);
        QTest::newRow("0 never correct") << "0800101000008" << false << woman << QDate(1980, 1, 1);
        QTest::newRow("month 13") << "1801301000001" << false << man << today;
        QTest::newRow("day 0") << "1800100000001" << false << man << today;
        QTest::newRow("12 digits") << "180010100000" << false << man << QDate(1980, 1, 1);
        QTest::newRow("14 characters") << "18001010000011" << false << man << QDate(1980, 1, 1);
        // The date takes the first seven characters: six give the fallback, seven are enough, and
        // extra ones do not matter.
        QTest::newRow("6 characters") << "180010" << false << man << today;
        QTest::newRow("7 characters") << "1800101" << false << man << QDate(1980, 1, 1);
        QTest::newRow("one digit") << "2" << false << woman << today;

        // Codes written by other programs: never an error, never correct.
        QTest::newRow("letter after the date")
            << "18001010A0001" << false << man << QDate(1980, 1, 1);
        QTest::newRow("letter in the control digit")
            << "180010100000X" << false << man << QDate(1980, 1, 1);
        QTest::newRow("letter in the year") << "1A00101000001" << false << man << today;
        // A lenient number parser would take " 1" here, and "+1" in the next row, as 1; both must
        // be refused.
        QTest::newRow("blank in the month") << "180 101000001" << false << man << today;
        QTest::newRow("sign in the day") << "18001+1000001" << false << man << today;
        QTest::newRow("letter first") << "X800101000001" << false << woman << QDate(1980, 1, 1);
        QTest::newRow("dash") << "1-80101000001" << false << man << today;
        // These are digits to Unicode, but only 0 to 9 may count.
        QTest::newRow("Arabic-Indic digits")
            << QStringLiteral("١٨٠٠١٠١٠٠٠٠٠١") << false << woman << today;
    }

    void derivations() {
        QFETCH(QString, code);
        QFETCH(bool, corect);
        QFETCH(QString, sex);
        QFETCH(QDate, born);
        QCOMPARE(CnpCode::Corect(code, false), corect);
        // The second argument matters for an empty code alone, so both values must agree here.
        QCOMPARE(CnpCode::Corect(code, true), corect);
        QCOMPARE(CnpCode::Sex(code), sex);
        QCOMPARE(CnpCode::NascutLa(code, today), born);
    }

    void emptyCode() {
        QCOMPARE(CnpCode::Corect(u"", false), false);
        QCOMPARE(CnpCode::Corect(u"", true), true);
        QCOMPARE(CnpCode::Sex(u""), QString());
        QCOMPARE(CnpCode::NascutLa(u"", today), today);
        // Without a fallback argument, the current date is used.
        QCOMPARE(CnpCode::NascutLa(u""), QDate::currentDate());
    }
};

QTEST_GUILESS_MAIN(TestCnpCode)
#include "tst_cnpcode.moc"
