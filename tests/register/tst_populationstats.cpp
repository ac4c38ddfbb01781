/*
 * Checks how living persons are counted by locality, age group and sex on one fixed date. The age
 * and group functions are tried at their boundaries first. The main test then writes raw rows into
 * a PersonTable, lets populationOn read its folder, and passes the result to drawPyramid. The
 * expected numbers are counted by hand from those rows, so a row added or changed means recounting
 * them.
 */
#include "PersonTables.h"

#include "register/core/PopulationPyramid.h"
#include "register/core/PopulationStats.h"

#include <QImage>
#include <QTest>

using namespace norvix::registering;
using norvix::testing::PersonTable;
using norvix::testing::RawPerson;

namespace {

const QDate at(2026, 6, 15);

// Starts from ordinaryPerson, so a row differs from it only in the three values given and whatever
// the test changes afterwards.
RawPerson born(const QString& locality, Sex sex, QDate date) {
    RawPerson p{norvix::testing::ordinaryPerson()};
    p.locality = locality;
    p.sex = sex;
    p.born = date;
    return p;
}

} // namespace

class TestPopulationStats : public QObject {
    Q_OBJECT

private slots:
    void ageOnADate_data() {
        QTest::addColumn<QDate>("born");
        QTest::addColumn<QDate>("on");
        QTest::addColumn<int>("age");
        QTest::newRow("born that day") << at << at << 0;
        // A birth after the date gives a negative age; with 0 the unborn would look like newborns
        // of group 0-4.
        QTest::newRow("born the day after") << at.addDays(1) << at << -1;
        QTest::newRow("day before the birthday") << QDate(1941, 6, 16) << at << 84;
        QTest::newRow("on the birthday") << QDate(1941, 6, 15) << at << 85;
        QTest::newRow("29 February, 28th of a common year")
            << QDate(2020, 2, 29) << QDate(2025, 2, 28) << 4;
        QTest::newRow("29 February, 1 March of a common year")
            << QDate(2020, 2, 29) << QDate(2025, 3, 1) << 5;
    }
    void ageOnADate() {
        QFETCH(QDate, born);
        QFETCH(QDate, on);
        QFETCH(int, age);
        QCOMPARE(ageOn(born, on), age);
    }

    void groupsAndLabels() {
        QCOMPARE(ageGroupOf(0), 0);
        QCOMPARE(ageGroupOf(4), 0);
        QCOMPARE(ageGroupOf(5), 1);
        // Groups are five years wide, so 84 / 5 gives 16. Group 17 is open-ended: 130 lands there
        // too, not in 26.
        QCOMPARE(ageGroupOf(84), 16);
        QCOMPARE(ageGroupOf(85), 17);
        QCOMPARE(ageGroupOf(130), 17);
        QCOMPARE(ageGroupLabel(0), u"0-4"_qs);
        QCOMPARE(ageGroupLabel(16), u"80-84"_qs);
        QCOMPARE(ageGroupLabel(17), u"85+"_qs);
    }

    // A table counted by hand: who is living on the date, in which group, and the order of
    // the localities.
    void livingPersonsOnADate() {
        PersonTable table;
        table.addRaw(born(u"BRAN"_qs, Sex::Male, at));                    // 0-4
        table.addRaw(born(u"BRAN"_qs, Sex::Female, at.addDays(1)));       // not yet born
        table.addRaw(born(u"BRAN"_qs, Sex::Female, QDate(1941, 6, 15)));  // exactly 85
        table.addRaw(born(u"BRAN"_qs, Sex::Male, QDate(1941, 6, 16)));    // 84
        table.addRaw(born(u"ŞIRNEA"_qs, Sex::Female, QDate(2000, 1, 1))); // 26
        table.addRaw(born(u"SATU"_qs, Sex::Male, QDate(2000, 1, 1)));
        table.addRaw(born(u"ZĂRNEŞTI"_qs, Sex::Male, QDate(2000, 1, 1)));
        table.addRaw(born(QString(), Sex::Female, QDate(2000, 1, 1)));
        RawPerson p = born(u"BRAN"_qs, Sex::Male, QDate(1950, 1, 1));
        p.deceased = Deceased::Yes;
        p.died = at; // dead by the end of the day
        table.addRaw(p);
        p.died = at.addDays(1); // still living on the date
        table.addRaw(p);
        p.died = QDate();
        table.addRaw(p); // dead, date unknown
        // Building p afresh drops the death fields, so only the deletion keeps this row out of the
        // count.
        p = born(u"BRAN"_qs, Sex::Male, QDate(1950, 1, 1));
        p.deleted = true;
        table.addRaw(p);
        table.addRaw(born(u"BRAN"_qs, Sex::Male, QDate()));
        RawPerson unknownSex = born(u"BRAN"_qs, Sex::Male, QDate(1950, 1, 1));
        unknownSex.storedSex = u"X"_qs;
        table.addRaw(unknownSex);

        const PopulationStats stats = populationOn(table.folder(), at);
        QCOMPARE(stats.at, at);
        // Ş sorts between S and Z; plain code point order would put ŞIRNEA last. The indexes into
        // byLocality below depend on this order.
        QCOMPARE(stats.localities,
                 (QStringList{QString(), u"BRAN"_qs, u"SATU"_qs, u"ŞIRNEA"_qs, u"ZĂRNEŞTI"_qs}));
        const AgePyramid& bran = stats.byLocality[1];
        QCOMPARE(bran[0].men, 1);
        QCOMPARE(bran[0].women, 0);
        QCOMPARE(bran[17].women, 1);
        QCOMPARE(bran[16].men, 1);
        QCOMPARE(bran[15].men, 1); // 76, died the day after
        // Men of 0, 84 and 76 and the woman of 85; the row with sex X is counted only in
        // withoutSex.
        QCOMPARE(totalOf(bran).total(), 4);
        // Born on 1 January 2000, she is 26: 26 / 5 gives group 5.
        QCOMPARE(stats.byLocality[3][5].women, 1);
        // Three men of BRAN, one of SATU and one of ZĂRNEŞTI.
        QCOMPARE(stats.total().men, 5);
        QCOMPARE(stats.total().women, 3);
        QCOMPARE(stats.withoutBirthDate, 1);
        QCOMPARE(stats.withoutSex, 1);

        const QImage pyramid = drawPyramid(stats);
        QCOMPARE(pyramid.size(), QSize(1200, 900));
    }
};

// The class is declared in a .cpp, so its meta-object code has to be included below.
QTEST_MAIN(TestPopulationStats)
#include "tst_populationstats.moc"
