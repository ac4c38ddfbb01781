/*
 * Runs auditRegister over small hand-built person tables and compares its findings, counts and
 * report text with exact expectations. The helpers write raw rows and the identifier counter in
 * Norvix.ini into the table's folder, which the audit then reads. Dates are judged against a fixed
 * day passed in, so the results do not depend on when the test runs. One large test plants a fault
 * of each kind; the smaller ones cover a register without findings, the counter by itself and a
 * folder without a table.
 */
#include "PersonTables.h"

#include "FileContent.h"
#include "register/core/RegisterAudit.h"
#include "store/StoreError.h"

#include <QTest>

using namespace norvix::registering;
using norvix::testing::PersonTable;
using norvix::testing::RawPerson;

namespace {

// Passed to auditRegister as the current day; the limits for the future and for the highest age
// are built from it.
const QDate today(2026, 6, 15);

// An empty `idom` is a blank identifier.
RawPerson person(const QString& idom, const QString& name) {
    // toLongLong turns an empty text into 0, a real identifier in these tests, so blankId has to
    // tell the two apart.
    RawPerson p{norvix::testing::ordinaryPerson(idom.toLongLong(), name)};
    p.blankId = idom.isEmpty();
    return p;
}

// Takes the value as raw bytes, so a test can also store a counter that is not a number. An
// existing file is replaced by this single section.
void writeCounter(const PersonTable& table, const QByteArray& value) {
    writeFile(table.folder() + QStringLiteral("/Norvix.ini"), "[INDEX]\r\nIDOM=" + value + "\r\n");
}

// The report puts an empty line between the findings and the counts per kind. A finding with
// neither identifier nor name still holds tabs, so it is not taken for that separator.
QStringList findingLines(const AuditReport& report) {
    QStringList lines = reportLines(report);
    return lines.mid(0, lines.indexOf(QString()));
}

} // namespace

class TestRegisterAudit : public QObject {
    Q_OBJECT

private slots:
    // One person of each kind beside clean ones: the exact lines, in the report's order, and
    // the count of each kind.
    void everyKindOfFinding() {
        PersonTable table;
        RawPerson clean = person(QStringLiteral("0"), QStringLiteral("POPESCU ION"));
        // The last digit is a check digit: for 180010100000 the weighted sum is 65, which leaves
        // 10 when divided by 11, and 10 is written as 1. The faulty code further down ends in 2
        // instead.
        clean.code = QStringLiteral("1800101000001");
        table.addRaw(clean);
        RawPerson woman = person(QStringLiteral("1"), QStringLiteral("IONESCU MARIA"));
        woman.code = QStringLiteral("2850315000006");
        woman.sex = Sex::Female;
        woman.born = QDate(1985, 3, 15);
        table.addRaw(woman);
        RawPerson dead = person(QStringLiteral("2"), QStringLiteral("VLAD ANA"));
        dead.deceased = Deceased::Yes;
        dead.died = QDate(2020, 5, 5);
        table.addRaw(dead);
        RawPerson exactly120 = person(QStringLiteral("3"), QStringLiteral("BATRAN PETRE"));
        // Born on 15 June 1906 and so exactly 120 today, which is still accepted; PREA BATRAN,
        // born one day earlier, is reported.
        exactly120.born = today.addYears(-maximumAge);
        table.addRaw(exactly120);

        RawPerson p = person(QStringLiteral("4"), QStringLiteral("COD GRESIT"));
        p.code = QStringLiteral("1800101000002");
        table.addRaw(p);
        p = person(QStringLiteral("5"), QStringLiteral("SEX GRESIT"));
        // A valid code whose first digit 2 stands for a woman, while the row stays male. The birth
        // date is set to match the code, so the sex is the only finding.
        p.code = QStringLiteral("2900720123459");
        p.born = QDate(1990, 7, 20);
        table.addRaw(p);
        p = person(QStringLiteral("6"), QStringLiteral("DATA GRESITA"));
        p.code = QStringLiteral("1900720123465");
        // The code says 20 July 1990; one day's difference is enough for a finding.
        p.born = QDate(1990, 7, 21);
        table.addRaw(p);
        // Both holders of a repeated code are reported, each on a line of its own, which is why
        // this kind is expected twice.
        for (const char* id : {"7", "8"}) {
            p = person(QString::fromLatin1(id), QStringLiteral("GEAMAN"));
            p.code = QStringLiteral("1960123000011");
            p.born = QDate(1996, 1, 23);
            table.addRaw(p);
        }
        p = person(QStringLiteral("9"), QStringLiteral("FARA SEX"));
        p.storedSex = QStringLiteral("X");
        table.addRaw(p);
        p = person(QStringLiteral("10"), QStringLiteral("FARA STARE"));
        // No value at all leaves DECEDAT empty, which is neither DA nor NU.
        p.deceased = std::nullopt;
        table.addRaw(p);
        p = person(QStringLiteral("11"), QStringLiteral("MORT FARA DATA"));
        p.deceased = Deceased::Yes;
        table.addRaw(p);
        p = person(QStringLiteral("12"), QStringLiteral("VIU CU DATA"));
        p.died = QDate(2020, 1, 1);
        table.addRaw(p);
        p = person(QStringLiteral("13"), QStringLiteral("NENASCUT"));
        p.born = QDate();
        table.addRaw(p);
        p = person(QStringLiteral("14"), QStringLiteral("DECES ILIZIBIL"));
        p.deceased = Deceased::Yes;
        // Month 13 and day 40 make no date. The field is not empty, so the row counts as
        // unreadable, not as a death without a date, and the report quotes the stored digits.
        p.rawDied = "20201340";
        table.addRaw(p);
        p = person(QStringLiteral("15"), QStringLiteral("MORT INAINTE"));
        p.deceased = Deceased::Yes;
        // One day before the birth on 1 January 1980 that ordinaryPerson supplies.
        p.died = QDate(1979, 12, 31);
        table.addRaw(p);
        p = person(QStringLiteral("16"), QStringLiteral("MORT MAINE"));
        p.deceased = Deceased::Yes;
        p.died = today.addDays(1);
        table.addRaw(p);
        p = person(QStringLiteral("17"), QStringLiteral("NASCUT MAINE"));
        p.born = today.addDays(1);
        table.addRaw(p);
        p = person(QStringLiteral("18"), QStringLiteral("PREA BATRAN"));
        p.born = today.addYears(-maximumAge).addDays(-1);
        table.addRaw(p);
        table.addRaw(person(QStringLiteral("19"), QString()));
        p = person(QStringLiteral("20"), QStringLiteral("FARA LOC"));
        p.locality = QString();
        table.addRaw(p);
        table.addRaw(person(QStringLiteral("21"), QStringLiteral("DUBLU A")));
        table.addRaw(person(QStringLiteral("21"), QStringLiteral("DUBLU B")));
        table.addRaw(person(QString(), QStringLiteral("FARA ID")));
        RawPerson gone = person(QString(), QString()); // deleted: none of its faults count
        gone.deleted = true;
        gone.storedSex = QString();
        table.addRaw(gone);
        // Equal to the highest identifier, so the next person would receive 21 again. This finding
        // belongs to no person: its line begins with two empty columns and comes last.
        writeCounter(table, "21");

        const AuditReport report = auditRegister(table.folder(), today);
        const QStringList expected{
            u"4\tCOD GRESIT\tCNP incorect\tCNP=1800101000002"_qs,
            u"5\tSEX GRESIT\tsexul nu corespunde CNP\tCNP=2900720123459\tSEX=B"_qs,
            u"6\tDATA GRESITA\tdata nașterii nu corespunde CNP\tCNP=1900720123465\t"
            u"DATAN=21.07.1990"_qs,
            u"7\tGEAMAN\tCNP repetat\tCNP=1960123000011"_qs,
            u"8\tGEAMAN\tCNP repetat\tCNP=1960123000011"_qs,
            u"9\tFARA SEX\tsex necunoscut\tSEX=X"_qs,
            u"10\tFARA STARE\tnu se știe dacă este decedat\tDECEDAT="_qs,
            u"11\tMORT FARA DATA\tdecedat fără data decesului\tDECEDAT=DA"_qs,
            u"12\tVIU CU DATA\tîn viață, cu data decesului\tDECEDAT=NU\tDATAD=01.01.2020"_qs,
            u"13\tNENASCUT\tfără data nașterii\tDATAN="_qs,
            u"14\tDECES ILIZIBIL\tdata decesului ilizibilă\tDATAD=20201340"_qs,
            u"15\tMORT INAINTE\tdecedat înainte de naștere\tDATAN=01.01.1980\t"
            u"DATAD=31.12.1979"_qs,
            u"16\tMORT MAINE\tdata decesului în viitor\tDATAD=16.06.2026"_qs,
            u"17\tNASCUT MAINE\tdata nașterii în viitor\tDATAN=16.06.2026"_qs,
            u"18\tPREA BATRAN\tîn viață, peste 120 de ani\tDATAN=14.06.1906"_qs,
            u"19\t\tfără nume"_qs,
            u"20\tFARA LOC\tfără localitate"_qs,
            u"21\tDUBLU A\tIDOM repetat\tIDOM=21"_qs,
            u"21\tDUBLU B\tIDOM repetat\tIDOM=21"_qs,
            u"\tFARA ID\tfără IDOM"_qs,
            u"\t\tcontorul IDOM din Norvix.ini nu depășește cel mai mare IDOM\t"
            u"Norvix.ini IDOM=21\tIDOM maxim=21"_qs,
        };
        QCOMPARE(findingLines(report), expected);
        QVERIFY(!report.clean());
        // Goes through the whole enumeration, so a kind added later fails here until a row above
        // produces it. Seventeen kinds found once and two found twice make the total of 21.
        for (int kind = 0; kind < findingKindCount; ++kind) {
            const int expectedCount = FindingKind(kind) == FindingKind::RepeatedCode ||
                                              FindingKind(kind) == FindingKind::RepeatedId
                                          ? 2
                                          : 1;
            QCOMPARE(report.counts[size_t(kind)], expectedCount);
        }
        const QStringList lines = reportLines(report);
        // The separator stands at index expected.size(), so the first count follows one line
        // later.
        QCOMPARE(lines.at(expected.size() + 1), u"CNP incorect\t1"_qs);
        QCOMPARE(lines.last(), u"total\t21"_qs);
    }

    void cleanRegister() {
        PersonTable table;
        RawPerson p = person(QStringLiteral("0"), QStringLiteral("POPESCU ION"));
        p.code = QStringLiteral("1800101000001");
        table.addRaw(p);
        table.addRaw(person(QStringLiteral("1"), QStringLiteral("FARA COD"))); // no code is allowed
        // One above the highest identifier, 1, the lowest value that passes.
        writeCounter(table, "2");
        const AuditReport report = auditRegister(table.folder(), today);
        // On failure the whole report is printed, showing which finding was not expected.
        QVERIFY2(report.clean(), qPrintable(reportLines(report).join(u'\n')));
        QCOMPARE(reportLines(report).last(), u"total\t0"_qs);
    }

    // The counter hands out its value next: one that a person holds, or none at all while
    // persons exist, repeats an identifier; an empty table needs no counter.
    void counterAgainstHighestIdentifier_data() {
        QTest::addColumn<QByteArray>("counter"); // empty: no settings file
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<bool>("found");
        QTest::newRow("ahead") << QByteArray("8") << true << false;
        QTest::newRow("at") << QByteArray("7") << true << true;
        QTest::newRow("behind") << QByteArray("3") << true << true;
        QTest::newRow("not a number") << QByteArray("7x") << true << true;
        QTest::newRow("no settings file") << QByteArray() << true << true;
        QTest::newRow("empty table") << QByteArray() << false << false;
    }
    void counterAgainstHighestIdentifier() {
        QFETCH(QByteArray, counter);
        QFETCH(bool, withPerson);
        QFETCH(bool, found);
        PersonTable table;
        if (withPerson)
            table.addRaw(person(QStringLiteral("7"), QStringLiteral("POPESCU ION")));
        if (!counter.isEmpty())
            writeCounter(table, counter);
        const AuditReport report = auditRegister(table.folder(), today);
        QCOMPARE(report.counts[size_t(FindingKind::CounterBehind)], found ? 1 : 0);
        // The total is checked too, so the person row and the settings file must not cause a
        // finding of another kind.
        QCOMPARE(report.findings.size(), found ? 1 : 0);
    }

    // A folder without the table has to raise an error; an empty report would read like a register
    // without faults.
    void missingTableIsAnError() {
        QTemporaryDir empty;
        QVERIFY_THROWS_EXCEPTION(norvix::store::StoreError, auditRegister(empty.path(), today));
    }
};

// Needs no windows, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestRegisterAudit)
#include "tst_registeraudit.moc"
