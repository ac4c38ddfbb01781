/*
 * Checks that dropping a table's production index clears one header byte and deletes the index
 * file of the same base name in whatever letter case, and touches nothing else. Each test writes
 * small files into a temporary folder, calls dropProductionIndex with the table's path, then
 * compares bytes or file names.
 */
#include "FileContent.h"
#include "store/ProductionIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using norvix::store::dropProductionIndex;

namespace {

QByteArray header(char flag) {
    QByteArray bytes(64, '\x20');
    bytes[0] = 0x03;
    bytes[28] = flag;
    bytes[29] = char(0xC8);
    return bytes;
}

} // namespace

class TestProductionIndex : public QObject {
    Q_OBJECT

private slots:
    void clearsFlagAndDeletesIndex_data();
    void clearsFlagAndDeletesIndex();
    void leavesOtherFilesAlone();
    void missingTableDoesNothing();
    void shortFileIsNotLengthened();
};

void TestProductionIndex::clearsFlagAndDeletesIndex_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::newRow("lower") << "Om.dbf"
                           << "Om.mdx";
    QTest::newRow("upper index") << "Om.dbf"
                                 << "OM.MDX";
    QTest::newRow("upper table") << "OM.DBF"
                                 << "om.Mdx";
}

void TestProductionIndex::clearsFlagAndDeletesIndex() {
    QFETCH(QString, table);
    QFETCH(QString, index);
    QTemporaryDir dir;
    const QString tablePath = dir.filePath(table);
    QByteArray before = header(0x01);
    writeFile(tablePath, before);
    writeFile(dir.filePath(index), "index");

    dropProductionIndex(tablePath);

    // The expected bytes differ from those written at byte 28 only, so any other changed byte or a
    // new length fails.
    before[28] = 0;
    QCOMPARE(readFile(tablePath), before);
    QVERIFY(!QFile::exists(dir.filePath(index)));
}

void TestProductionIndex::leavesOtherFilesAlone() {
    QTemporaryDir dir;
    writeFile(dir.filePath("Om.dbf"), header(0x01));
    writeFile(dir.filePath("Alt.mdx"), "other");
    writeFile(dir.filePath("Om.mdx.bak"), "copy");
    writeFile(dir.filePath("Norvix.ini"), "[INDEX]\nIDOM=3\n");

    dropProductionIndex(dir.filePath("Om.dbf"));

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
             QStringList({"Alt.mdx", "Norvix.ini", "Om.dbf", "Om.mdx.bak"}));
}

void TestProductionIndex::missingTableDoesNothing() {
    QTemporaryDir dir;
    writeFile(dir.filePath("Om.mdx"), "index");
    // With no table beside it the index must stay, and no table may be created; the second call
    // names a folder that does not exist.
    dropProductionIndex(dir.filePath("Om.dbf"));
    dropProductionIndex(dir.filePath("missing/Om.dbf"));
    QVERIFY(QFile::exists(dir.filePath("Om.mdx")));
    QVERIFY(!QFile::exists(dir.filePath("Om.dbf")));
}

void TestProductionIndex::shortFileIsNotLengthened() {
    QTemporaryDir dir;
    // Five bytes end well before byte 28, so writing the flag there would lengthen the file.
    writeFile(dir.filePath("Om.dbf"), "short");
    dropProductionIndex(dir.filePath("Om.dbf"));
    QCOMPARE(readFile(dir.filePath("Om.dbf")), QByteArray("short"));
}

QTEST_GUILESS_MAIN(TestProductionIndex)
#include "tst_productionindex.moc"
