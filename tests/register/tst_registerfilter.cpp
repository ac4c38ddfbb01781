/*
 * Checks that filterTerms() turns a Selection into the expected text of bracketed conditions.
 * terms_data() pairs a Selection with its expected text in each row, and terms() runs once per row
 * and compares the two exactly, so spacing, quoting and the order of terms all count.
 */
#include "register/core/RegisterFilter.h"

#include <QTest>

using norvix::registering::Deceased;
using norvix::registering::filterTerms;
using norvix::registering::Selection;
using norvix::registering::Sex;

// addColumn and QFETCH look the type up in Qt's metatype system, which is why Selection is
// declared to it.
Q_DECLARE_METATYPE(Selection)

class TestRegisterFilter : public QObject {
    Q_OBJECT

private slots:
    void terms_data() {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QString>("terms");

        const QDate from(2006, 1, 20), to(2007, 1, 20);
        Selection none;
        QTest::newRow("nothing chosen") << none << QString();

        Selection name;
        name.name = QStringLiteral("  POP ");
        QTest::newRow("name trimmed, prefix") << name << QStringLiteral("(NUMEP='POP*')");

        Selection blanks;
        // Blanks differ from no name at all: trimming leaves nothing before the star, yet the term
        // is still written.
        blanks.name = QStringLiteral("   ");
        QTest::newRow("blanks only match every name") << blanks << QStringLiteral("(NUMEP='*')");

        Selection quote;
        quote.name = QStringLiteral("O'NEILL");
        QTest::newRow("quote doubled") << quote << QStringLiteral("(NUMEP='O''NEILL*')");

        Selection locality;
        locality.locality = QStringLiteral("VALEA");
        QTest::newRow("locality exact") << locality << QStringLiteral("(LOCALIT='VALEA')");

        Selection male;
        male.sex = Sex::Male;
        QTest::newRow("male") << male << QStringLiteral("(SEX='B')");

        Selection female;
        female.sex = Sex::Female;
        QTest::newRow("female") << female << QStringLiteral("(SEX='F')");

        Selection born;
        // Rows that leave anyBirthDate alone get no DATAN term. Both ends belong to the interval,
        // hence >= and <=.
        born.anyBirthDate = false;
        born.bornFrom = from;
        born.bornTo = to;
        QTest::newRow("birth interval")
            << born << QStringLiteral("(DATAN>='20.01.2006')(DATAN<='20.01.2007')");

        Selection alive;
        alive.deceased = Deceased::No;
        QTest::newRow("alive") << alive << QStringLiteral("(DECEDAT='NU')");

        Selection dead;
        // This choice yields three conditions already joined by AND, while the terms of separate
        // fields follow each other with nothing between, as in the last row.
        dead.deceased = Deceased::Yes;
        dead.diedFrom = from;
        dead.diedTo = to;
        QTest::newRow("dead carries its interval")
            << dead
            << QStringLiteral("(DECEDAT='DA') AND (DATAD>='20.01.2006') AND (DATAD<='20.01.2007')");

        // The copy brings the birth interval along.
        Selection all = born;
        all.name = QStringLiteral("ION");
        all.locality = QStringLiteral("ARINI");
        all.sex = Sex::Female;
        all.deceased = Deceased::No;
        QTest::newRow("all, in order")
            << all
            << QStringLiteral("(NUMEP='ION*')(LOCALIT='ARINI')(SEX='F')(DATAN>='20.01.2006')"
                              "(DATAN<='20.01.2007')(DECEDAT='NU')");
    }

    void terms() {
        QFETCH(Selection, selection);
        QFETCH(QString, terms);
        QCOMPARE(filterTerms(selection), terms);
    }
};

QTEST_GUILESS_MAIN(TestRegisterFilter)
#include "tst_registerfilter.moc"
