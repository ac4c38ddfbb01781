/*
 * Checks the text of the CREATE TABLE statement for the person table and the test for whether that
 * table is in a data folder. The statement checks compare plain strings, and the lookup check runs
 * once per data row, each in a folder of its own, with one empty file whose name alone decides the
 * result.
 */
#include "ProgramFolderFixture.h"
#include "store/PersonTable.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace persontable = norvix::store::persontable;

class TestPersonTable : public QObject {
    Q_OBJECT

private slots:
    void createStatementIsLineForLine() {
        const QStringList expected = {
            "CREATE TABLE \"/d/Data/Om.DBF\"",
            "(",
            "IDOM       DECIMAL(10,0),",
            "NUMEP      CHAR(50),",
            "TATA       CHAR(24),",
            "MAMA       CHAR(24),",
            "ADRESA     CHAR(60),",
            "LOCALIT    CHAR(24),",
            "CNP        CHAR(13),",
            "SEX        CHAR(1),",
            "DATAN      DATE,",
            "DECEDAT    CHAR(2),",
            "DATAD      DATE,",
            "OBS        CHAR(200) )",
        };
        QCOMPARE(persontable::createStatement(QStringLiteral("/d/Data")), expected);
    }

    void quoteInAFolderNameStaysInThePath() {
        // The quote inside the path is doubled, so /a"b/Data stays one quoted name and does not
        // end at the b.
        QCOMPARE(persontable::createStatement(QStringLiteral("/a\"b/Data")).first(),
                 QStringLiteral("CREATE TABLE \"/a\"\"b/Data/Om.DBF\""));
    }

    void tableIsFoundInAnyLetterCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("as created") << "Om.DBF" << true;
        QTest::newRow("as opened") << "Om.dbf" << true;
        QTest::newRow("capitals") << "OM.DBF" << true;
        // Om2 begins like the table's name, so a match on the beginning alone would wrongly accept
        // it.
        QTest::newRow("another table") << "Om2.dbf" << false;
        QTest::newRow("index only") << "Om.mdx" << false;
    }
    void tableIsFoundInAnyLetterCase() {
        QFETCH(QString, name);
        QFETCH(bool, found);
        ProgramFolderFixture folder;
        QVERIFY(QDir().mkpath(folder.dataFolder()));
        // Asked before the file is written, so that a later true can only come from that file.
        QVERIFY(!persontable::exists(folder.dataFolder()));
        QFile file(folder.dataFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(persontable::exists(folder.dataFolder()), found);
    }
};

QTEST_GUILESS_MAIN(TestPersonTable)
#include "tst_persontable.moc"
