/*
 * Draws large numbers of persons from RegisterGenerator and checks them one by one, then as a
 * population, and at last as a table written to disk. The first tests need only the generator; the
 * last goes through writePersonTable and reads the result back with the store's own DbfFile and
 * Query. The bounds on counts are deliberately wide ranges, while the seed test asks for equal
 * persons field by field.
 */
#include "RegisterGenerator.h"

#include "platform/CodePage.h"
#include "platform/DateFormat.h"
#include "register/core/CnpCode.h"
#include "store/DbfFile.h"
#include "store/Query.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using norvix::registering::CnpCode;

using norvix::bench::Person;
using norvix::bench::RegisterGenerator;
using norvix::registering::Deceased;

namespace {

// The width is counted in QString characters, and a text exactly as long as the width still fits.
// A negative result of firstUnencodable is taken to mean that the code page can hold every
// character.
bool fits(const QString& text, int width) {
    return text.size() <= width && norvix::platform::codepage::firstUnencodable(text) < 0;
}

} // namespace

class TestRegisterGenerator : public QObject {
    Q_OBJECT

private slots:
    // Every person is one the register itself would accept and store.
    void personsAreConsistent() {
        RegisterGenerator generator;
        constexpr int count = 20000;
        int deceased = 0;
        int common = 0;
        QSet<QString> localities;
        QSet<QChar> letters;
        for (int i = 0; i < count; ++i) {
            const Person p = generator.next();
            // Built before the checks so that a failure names the person. Name and code go into
            // one arg call, which replaces both markers in one pass, so a percent sign in a name
            // could not be taken for a marker.
            const QString at = QStringLiteral("person %1: %2 %3").arg(i).arg(p.name, p.code);
            // Ids start at 0 and follow the order of the calls; writtenTableReadsBack relies on
            // such ids to find its rows.
            QCOMPARE(p.id, qint64(i));
            QVERIFY2(CnpCode::Corect(p.code, false), qPrintable(at));
            // The code carries sex and birth date itself, so both are decoded from it and must
            // agree with the person's separate fields.
            QCOMPARE(CnpCode::Sex(p.code), norvix::registering::displayWord(p.sex));
            QCOMPARE(CnpCode::NascutLa(p.code, QDate(1, 1, 1)), p.born);
            // The field is an optional: an unset one is not equal to Yes, falls into the else
            // branch and fails there, since it must then be No.
            if (p.deceased == Deceased::Yes) {
                ++deceased;
                QVERIFY2(p.died.isValid() && p.died >= p.born, qPrintable(at));
                // The limit is exclusive, so 31 December 2025 is the last day allowed. Dying on
                // the day of birth is allowed too.
                QVERIFY2(p.died < QDate(2026, 1, 1), qPrintable(at));
            } else {
                QVERIFY2(p.deceased == Deceased::No, qPrintable(at));
                QVERIFY2(!p.died.isValid(), qPrintable(at));
            }
            for (const QString* name : {&p.name, &p.father, &p.mother, &p.locality})
                QVERIFY2(*name == name->toUpper(), qPrintable(at));
            QVERIFY2(fits(p.name, 50) && fits(p.father, 24) && fits(p.mother, 24) &&
                         fits(p.address, 60) && fits(p.locality, 24) && fits(p.remarks, 200),
                     qPrintable(at));
            QVERIFY2(!p.name.isEmpty() && !p.locality.isEmpty(), qPrintable(at));
            localities.insert(p.locality);
            for (QChar c : p.name)
                letters.insert(c);
            // The bool counts as 0 or 1.
            common += p.name.startsWith(RegisterGenerator::commonName());
        }
        // With 20000 persons the bounds are 1000 and 3000, both excluded: between 5 and 15 in a
        // hundred are deceased.
        QVERIFY2(deceased > count / 20 && deceased < count * 3 / 20,
                 qPrintable(QString::number(deceased)));
        QVERIFY(localities.size() >= 40 && localities.size() <= 80);
        // Each of these letters must turn up in at least one full name, so the names exercise the
        // characters outside ASCII.
        for (QChar c : QStringLiteral("ĂÂÎŞŢ"))
            QVERIFY2(letters.contains(c), qPrintable(QString(c)));
        // 20000 / 4000 is 5, so at least six names must start with the common name.
        QVERIFY2(common > count / 4000, qPrintable(QString::number(common)));
    }

    // The names have the spread of a real city's, not of a village's: thousands of surnames
    // with a long tail, the commonest one or two persons in a hundred, and most full names
    // held by few persons.
    void namesHaveTheShapeOfACity() {
        RegisterGenerator generator;
        constexpr int count = 100000;
        QHash<QString, int> surnames;
        QSet<QString> firstNames;
        QSet<QString> fullNames;
        for (int i = 0; i < count; ++i) {
            const Person p = generator.next();
            // The first word counts as the surname and each further word as a first name of its
            // own; a hyphenated name stays one word.
            const QStringList words = p.name.split(QLatin1Char(' '));
            ++surnames[words.first()];
            for (const QString& word : words.mid(1))
                firstNames.insert(word);
            fullNames.insert(p.name);
        }
        // Dereferencing a QHash iterator gives the value, so this compares the counts and not the
        // surnames. The hash is not empty after the loop, so the result can be dereferenced.
        const int commonest = *std::max_element(surnames.begin(), surnames.end());
        QVERIFY2(surnames.size() > 4000, qPrintable(QString::number(surnames.size())));
        // For 100000 persons the commonest surname must be held by more than 1000 and fewer than
        // 2000.
        QVERIFY2(commonest > count / 100 && commonest < count / 50,
                 qPrintable(QString::number(commonest)));
        QVERIFY2(firstNames.size() > 200, qPrintable(QString::number(firstNames.size())));
        // More than 50000 different full names among 100000 persons: on average fewer than two
        // persons share one.
        QVERIFY2(fullNames.size() > count / 2, qPrintable(QString::number(fullNames.size())));
    }

    void sameSeedGivesSamePersons() {
        RegisterGenerator a(7);
        RegisterGenerator b(7);
        RegisterGenerator other(8);
        bool differs = false;
        for (int i = 0; i < 1000; ++i) {
            const Person x = a.next();
            const Person y = b.next();
            const Person z = other.next();
            QCOMPARE(x.name, y.name);
            QCOMPARE(x.code, y.code);
            QCOMPARE(x.address, y.address);
            QCOMPARE(x.died, y.died);
            QCOMPARE(x.remarks, y.remarks);
            // One differing code in 1000 is enough, because two seeds may give the same value now
            // and then.
            differs = differs || x.code != z.code;
        }
        QVERIFY(differs);
    }

    // The table holds exactly the persons the callback saw, readable by our own queries.
    void writtenTableReadsBack() {
        QTemporaryDir dir;
        QList<Person> seen;
        // The callback collects the persons while the table is written, so seen holds what the
        // rows are compared with and need not be generated again.
        const QString path = norvix::bench::writePersonTable(
            dir.path(), 3000, 11, [&](const Person& person) { seen.append(person); });
        QCOMPARE(seen.size(), 3000);
        QVERIFY(QFileInfo(path).isFile());
        // The temporary DbfFile ends with this statement, before the query opens the same path.
        QCOMPARE(norvix::store::DbfFile::open(path, norvix::store::DbfFile::Access::Shared)
                     .recordCount(),
                 3000u);

        norvix::store::Query query;
        query.addLine(QStringLiteral("SELECT *"));
        query.addLine(QStringLiteral("FROM \"%1\"").arg(path));
        query.addLine(QStringLiteral("ORDER BY IDOM"));
        query.open();
        QCOMPARE(query.count(), 3000);
        // The first two rows, one in the middle and the last of the 3000.
        for (int i : {0, 1, 1499, 2999}) {
            const Person& p = seen[i];
            // A successful locate makes the found row the current one, from which the reads below
            // take their fields.
            QVERIFY(query.locate(QStringLiteral("IDOM"), QString::number(p.id)));
            QCOMPARE(query.text(QStringLiteral("NUMEP")), p.name);
            QCOMPARE(query.text(QStringLiteral("ADRESA")), p.address);
            QCOMPARE(query.text(QStringLiteral("LOCALIT")), p.locality);
            QCOMPARE(query.text(QStringLiteral("CNP")), p.code);
            // The table stores codes, not the display words that personsAreConsistent compares.
            QCOMPARE(query.text(QStringLiteral("SEX")), storedCode(p.sex));
            QCOMPARE(query.text(QStringLiteral("DECEDAT")), storedCode(*p.deceased));
            QCOMPARE(query.date(QStringLiteral("DATAN")), p.born);
            // A person without a date of death must have a null DATAD, and one with a date must
            // not.
            QCOMPARE(query.isNull(QStringLiteral("DATAD")), !p.died.isValid());
            QCOMPARE(query.text(QStringLiteral("OBS")), p.remarks);
        }
    }
};

QTEST_GUILESS_MAIN(TestRegisterGenerator)
#include "tst_register_generator.moc"
