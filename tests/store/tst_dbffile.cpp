/*
 * Tests the dBase table class and its field codec, mostly by comparing whole files on disk with
 * byte arrays built by hand. Tables come from the create call, from a filler that marks every
 * third record deleted, or from raw bytes laid out in the test, and go into one temporary
 * directory that the tests share. Locking and crash tests need a second process, so the binary
 * starts itself again: main sends a first argument beginning with two dashes to childMain and
 * otherwise runs the test class. The child answers through its exit code and printed message, or
 * by being killed halfway through a pack. Two further tests exchange tables with Python dBase
 * modules and skip themselves where those are not installed.
 */
#include "FileContent.h"
#include "PersonTables.h"
#include "store/DbfFile.h"
#include "store/DbfTesting.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <tuple>

using namespace norvix::store;

namespace {

// Lengths count bytes, so text passed here must already be in the table's code page, one byte to a
// letter. Bytes longer than the length come back whole, not cut, because a QByteArray of negative
// size is empty.
QByteArray padded(const QByteArray& bytes, int length) {
    return bytes + QByteArray(length - bytes.size(), ' ');
}

// Numbers stand at the right of their field: "7" in a field of 10 becomes nine blanks and the
// digit.
QByteArray rightAligned(const QByteArray& bytes, int length) {
    return QByteArray(length - bytes.size(), ' ') + bytes;
}

// Today as header bytes 1 to 3.
DbfFile::Access accessNamed(const QString& name) {
    // Shared with childMain, so the test and its child process read an access name alike. A name
    // that is neither "shared" nor "write" gives Exclusive.
    if (name == u"shared")
        return DbfFile::Access::Shared;
    return name == u"write" ? DbfFile::Access::Write : DbfFile::Access::Exclusive;
}

QByteArray todayBytes() {
    const QDate today = QDate::currentDate();
    QByteArray bytes(3, '\0');
    // The year is a distance from 1900, not its last two digits: 2024 is stored as 124.
    bytes[0] = char(today.year() - 1900);
    bytes[1] = char(today.month());
    bytes[2] = char(today.day());
    return bytes;
}

// A person of the tables below: the father ION, the code 1800315123456, a man; dead when
// `died` is a date.
norvix::testing::RawPerson tablePerson(int idom, const QString& name, const QString& locality,
                                       QDate born, QDate died = {}) {
    norvix::testing::RawPerson person(
        norvix::testing::person(idom, name, locality, norvix::testing::Sex::Male, born, died));
    // The father and the code are the same for every person, whatever the birth date, so a test
    // can spell them out in its expected bytes.
    person.father = QStringLiteral("ION");
    person.code = QStringLiteral("1800315123456");
    return person;
}

// A person table of `count` records, every third one marked deleted.
void fillTable(const QString& path, int count) {
    QList<norvix::testing::RawPerson> persons;
    for (int i = 0; i < count; ++i) {
        // The number goes into the identifier, the name and the birth date, so no two records have
        // the same bytes and a shifted or swapped record shows up in a comparison.
        persons.append(tablePerson(i, QStringLiteral("POPESCU ION %1").arg(i),
                                   QStringLiteral("BRAŞOV"), QDate(1950, 1, 1).addDays(i)));
        // Records 1, 4, 7 and so on are deleted: 2 of 7 records, 2000 of 6000, and record 1 alone
        // in a table of 3.
        persons.last().deleted = i % 3 == 1;
    }
    norvix::testing::PersonTable::createdAt(path).addRaw(persons);
}

// Header bytes 16 to 19: how many changes writers made to the table, so that a reader can tell
// that it changed in place. Small counts only, in the first byte.
QByteArray withChanges(QByteArray bytes, int changes) {
    bytes[16] = char(changes);
    return bytes;
}

// Works out what a pack must produce without calling the class under test: the old header with
// date, record count and change count renewed, then the records not marked '*' in their old order,
// then the end-of-file byte. Header byte 28 is copied as it was, so a caller whose table carries
// an index flag clears it itself.
QByteArray packedBytes(const QByteArray& original, int headerLength, int recordLength) {
    QByteArray header = original.left(headerLength);
    QByteArray live;
    // The division drops the single end-of-file byte: for 7 records, (7 * 425 + 1) / 425 is still
    // 7.
    const qsizetype count = (original.size() - headerLength) / recordLength;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray record = original.mid(headerLength + i * recordLength, recordLength);
        if (record[0] != '*')
            live += record;
    }
    const quint32 kept = quint32(live.size() / recordLength);
    header.replace(1, 3, todayBytes());
    // The count is stored in four bytes, lowest first: 4000 is 0x0FA0, so bytes 4 and 5 become A0
    // and 0F and the other two 0.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char(kept >> (8 * i));
    // A pack counts as one change, however many records it drops.
    return withChanges(header, original[16] + 1) + live + '\x1A';
}

QString python() {
    return QStringLiteral("/usr/bin/python3");
}

// Tries the import in a real interpreter: a missing module makes Python exit with an error, which
// gives false. So do a missing interpreter and one that does not end within a minute.
bool pythonHas(const char* module) {
    if (!QFileInfo::exists(python()))
        return false;
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), QStringLiteral("import %1").arg(module)});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Runs this test binary again as a second process doing one thing to the table.
struct ChildResult {
    // These defaults are what runChild returns for a child that did not start or did not end in
    // time. The tests expect exit code 0 or 1, so -1 fails their comparison instead of passing for
    // a refusal.
    bool crashed = false;
    int exitCode = -1;
    QString output;
};

ChildResult runChild(const QStringList& arguments) {
    QProcess child;
    // Both output channels go into one text, so a failing test can print whatever the child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A lock that waited would hang here until the test's own timeout.
    if (!child.waitForFinished(120000))
        return {};
    // A child killed by a signal counts as crashed, and its exit code then says nothing. Callers
    // look at crashed first where they expect a kill.
    return {child.exitStatus() == QProcess::CrashExit, child.exitCode(),
            QString::fromUtf8(child.readAll()).trimmed()};
}

} // namespace

// QTest runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name.
class TestDbfFile : public QObject {
    Q_OBJECT

private:
    // The directory lives as long as the test object, so files carry over from test to test and
    // from row to row. A new test needs a file name of its own, and a test that uses one name for
    // several rows must remove, overwrite or knowingly reuse the file.
    QTemporaryDir dir_;
    // Kept out of the slots section, as QTest would otherwise look at it as a test.
    QString file(const QString& name) const { return dir_.filePath(name); }

private slots:
    void createdPersonTableHeader() {
        const QString path = file(QStringLiteral("created.dbf"));
        DbfFile::create(path, persontable::fields());

        // Bytes not set below stay zero, and the comparison covers them too, so a stray value in
        // an unused header byte fails the test.
        QByteArray expected(32, '\0');
        expected[0] = '\x03';
        expected.replace(1, 3, todayBytes());
        // Header and record length are two-byte numbers, low byte first: 417 is 161 + 1 * 256 and
        // 425 is 169 + 1 * 256.
        expected[8] = char(417 & 0xFF); // 32 + 12 * 32 + 1
        expected[9] = char(417 >> 8);
        expected[10] = char(425 & 0xFF); // 1 + the field lengths
        expected[11] = char(425 >> 8);
        // The language driver byte. languageDriver() reports it below, and the Python test finds
        // that another reader takes it to mean cp1250.
        expected[29] = '\xC8';
        const struct {
            const char* name;
            char type;
            int length;
        } columns[] = {{"IDOM", 'N', 10},   {"NUMEP", 'C', 50},  {"TATA", 'C', 24},
                       {"MAMA", 'C', 24},   {"ADRESA", 'C', 60}, {"LOCALIT", 'C', 24},
                       {"CNP", 'C', 13},    {"SEX", 'C', 1},     {"DATAN", 'D', 8},
                       {"DECEDAT", 'C', 2}, {"DATAD", 'D', 8},   {"OBS", 'C', 200}};
        for (const auto& column : columns) {
            // A descriptor is 32 bytes: the name from byte 0 filled up with NULs, the type letter
            // at 11, the length at 16. Lengths up to 255 fit that one byte, so the 200 of OBS
            // needs no second one.
            QByteArray descriptor(32, '\0');
            descriptor.replace(0, int(qstrlen(column.name)), column.name);
            descriptor[11] = column.type;
            descriptor[16] = char(column.length);
            expected += descriptor;
        }
        // The first byte ends the descriptors and is counted in the header length, the second ends
        // the file and is not. An empty table is therefore 418 bytes long.
        expected += "\x0D\x1A";
        QCOMPARE(readFile(path), expected);

        const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        QCOMPARE(table.recordCount(), 0u);
        QCOMPARE(table.headerLength(), 417);
        QCOMPARE(table.recordLength(), 425);
        QCOMPARE(table.productionIndexFlag(), 0);
        QCOMPARE(table.languageDriver(), 0xC8);
        QCOMPARE(table.fields().size(), 12);
        // Offsets count from the start of the record, whose byte 0 is the deletion mark: IDOM
        // begins at 1 and takes 10 bytes, so NUMEP begins at 11. OBS, the last field, begins at
        // 425 - 200 = 225.
        QCOMPARE(table.fields()[1].offset, 11);
        QCOMPARE(table.fields()[11].offset, 225);
        // Field names are found in any letter case, and an unknown name gives -1 rather than an
        // exception.
        QCOMPARE(table.fieldIndex(u"localit"), 5);
        QCOMPARE(table.fieldIndex(u"NOPE"), -1);
    }

    void createRefusesAnExistingFile() {
        const QString path = file(QStringLiteral("Om.DBF"));
        DbfFile::create(path, persontable::fields());
        const QByteArray before = readFile(path);
        // Another letter case names the same table.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, DbfFile::create(file(QStringLiteral("Om.dbf")), persontable::fields()));
        // The refused call must not have emptied or rewritten the table that was there.
        QCOMPARE(readFile(path), before);
        const DbfFile table =
            DbfFile::open(file(QStringLiteral("om.dbf")), DbfFile::Access::Shared);
        // Opening under another letter case finds the file, and path() gives the name it has on
        // disk, not the one asked for.
        QCOMPARE(table.path(), path);
    }

    void createRefusesFieldsItCannotWrite_data() {
        QTest::addColumn<QList<FieldDescriptor>>("fields");
        QTest::addColumn<QString>("reason");
        // Builds a list of a single field. The final 0 is the record offset.
        const auto one = [](const char* name, FieldType type, int length, int decimals) {
            return QList<FieldDescriptor>{{QString::fromUtf8(name), type, length, decimals, 0}};
        };
        QTest::newRow("no fields") << QList<FieldDescriptor>() << "nu are niciun camp";
        // Eleven letters would fill bytes 0 to 10 of the descriptor and leave no NUL before the
        // type letter at byte 11, so ten is the longest name.
        QTest::newRow("name too long") << one("PRENUMELEXY", FieldType::Character, 5, 0)
                                       << "numele de camp \"PRENUMELEXY\" nu este valid";
        QTest::newRow("name with a blank")
            << one("NUME MIC", FieldType::Character, 5, 0) << "numele de camp \"NUME MIC\"";
        QTest::newRow("name with a Romanian letter")
            << one("ŢARA", FieldType::Character, 5, 0) << "numele de camp \"ŢARA\"";
        // Names that differ only in letter case are the same field, in keeping with fieldIndex,
        // which ignores case. The message uses the first spelling.
        QTest::newRow("name twice")
            << one("NUME", FieldType::Character, 5, 0) + one("nume", FieldType::Date, 8, 0)
            << "campul NUME apare de doua ori";
        QTest::newRow("text of length zero")
            << one("NUME", FieldType::Character, 0, 0) << "campul NUME nu poate avea lungimea 0,0";
        // 255 would still fit the one length byte, so this limit is a rule that create applies and
        // not one the byte imposes.
        QTest::newRow("text too long")
            << one("NUME", FieldType::Character, 255, 0) << "lungimea 255,0";
        // Four decimals in four places leave no room for the decimal point or a digit before it.
        QTest::newRow("number with as many decimals as digits")
            << one("SUMA", FieldType::Numeric, 4, 4) << "campul SUMA nu poate avea lungimea 4,4";
        QTest::newRow("number too wide")
            << one("SUMA", FieldType::Numeric, 21, 0) << "lungimea 21,0";
        // Logical fields can be read, as displayTexts shows, but a table with one cannot be
        // created.
        QTest::newRow("logical") << one("VIU", FieldType::Logical, 1, 0)
                                 << "campul VIU are un tip pe care programul nu il scrie";
    }

    void createRefusesFieldsItCannotWrite() {
        QFETCH(QList<FieldDescriptor>, fields);
        QFETCH(QString, reason);
        const QString path = file(QStringLiteral("refused.dbf"));
        try {
            DbfFile::create(path, fields);
            QFAIL("the table was created");
        } catch (const StoreError& error) {
            // Each refusal names the table in the same opening words; the reason that differs from
            // row to row is looked for separately.
            QVERIFY2(error.message().startsWith(QStringLiteral("Tabela \"%1\" nu poate fi "
                                                               "creata: ")
                                                    .arg(path)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        // A refused create leaves no file, not even an empty one. The next row uses the same path
        // and would otherwise be refused because the file exists.
        QVERIFY(!QFileInfo::exists(path));
    }

    void appendedRecordBytes() {
        const QString path = file(QStringLiteral("append.dbf"));
        DbfFile::create(path, persontable::fields());
        DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
        // Taken before the append, so that the comparison below shows exactly which header bytes
        // the append changes.
        const QByteArray header = readFile(path).left(417);
        table.appendRecord(norvix::testing::recordBytes(
            table, tablePerson(7, QStringLiteral("ŞTEFĂNESCU ÎON"), QStringLiteral("TÂRGU JIU"),
                               QDate(1980, 3, 15))));
        QCOMPARE(table.recordCount(), 1u);

        // The leading blank is the mark of a record that is not deleted. The escapes are cp1250
        // letters: AA is Ş, C3 is Ă, CE is Î and C2 is Â. The man is written as B, the living
        // person as NU with a blank date of death.
        QByteArray record = " " + rightAligned("7", 10) + padded("\xAATEF\xC3NESCU \xCEON", 50) +
                            padded("ION", 24) + padded("", 24) + padded("", 60) +
                            padded("T\xC2RGU JIU", 24) + "1800315123456" + "B" + "19800315" + "NU" +
                            padded("", 8) + padded("", 200);
        QCOMPARE(record.size(), 425);
        QByteArray expectedHeader = header;
        // Apart from this record count and the change count set in the next line, the header must
        // come through the append as create wrote it.
        expectedHeader[4] = 1;
        // The new record takes the place of the old end-of-file byte and a single one follows it,
        // so the file is 417 + 425 + 1 bytes long.
        QCOMPARE(readFile(path), withChanges(expectedHeader, 1) + record + '\x1A');

        // readRecord returns the deletion mark along with the fields, which is why the codec can
        // apply field offsets directly to these bytes.
        const QByteArray back = table.readRecord(0);
        QCOMPARE(back, record);
        const auto& f = table.fields();
        QCOMPARE(fieldcodec::displayText(f[0], back.constData()), QStringLiteral("7"));
        QCOMPARE(fieldcodec::displayText(f[1], back.constData()), QStringLiteral("ŞTEFĂNESCU ÎON"));
        QCOMPARE(fieldcodec::displayText(f[8], back.constData()), QStringLiteral("15.03.1980"));
        // A blank date counts as null: it shows as empty text and gives no date value.
        QCOMPARE(fieldcodec::displayText(f[10], back.constData()), QString());
        QVERIFY(fieldcodec::isNull(f[10], back.constData()));
        QVERIFY(!fieldcodec::date(f[10], back.constData()));
        QCOMPARE(fieldcodec::number(f[0], back.constData()), std::optional<double>(7));
    }

    void rewriteAndDeleteInPlace() {
        const QString path = file(QStringLiteral("rewrite.dbf"));
        fillTable(path, 3);
        DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
        const QByteArray before = readFile(path);

        QByteArray changed = table.readRecord(2);
        // This changes only the copy in memory. The file keeps the old value until rewriteRecord
        // is called with the whole record.
        fieldcodec::writeText(table.fields()[5], QStringLiteral("IAŞI"), changed.data());
        table.rewriteRecord(2, changed);
        table.markDeleted(0);

        QByteArray expected = before;
        expected.replace(1, 3, todayBytes());
        // Record n starts at 417 + n * 425, so byte 417 is the mark of record 0 and record 2
        // starts at 1267. Deleting changes this one byte and leaves the fields readable.
        expected[417] = '*';
        expected.replace(417 + 2 * 425, 425, changed);
        // The rewrite and the deletion count as one change each.
        expected = withChanges(expected, before[16] + 2);
        QCOMPARE(readFile(path), expected);
        QCOMPARE(table.readRecord(0)[0], '*');

        // The table has records 0 to 2, so 3 is the first number past the end. The byte arrays
        // below are wrong in another way: 10 bytes are not one record, and 426 are not a whole
        // number of records.
        QVERIFY_THROWS_EXCEPTION(StoreError, table.readRecord(3));
        QVERIFY_THROWS_EXCEPTION(StoreError, table.markDeleted(3));
        QVERIFY_THROWS_EXCEPTION(StoreError, table.rewriteRecord(0, QByteArray(10, ' ')));
        QVERIFY_THROWS_EXCEPTION(StoreError, table.appendRecords(QByteArray(426, ' ')));
        // The four refused calls leave the file as it was, the change count included.
        QCOMPARE(readFile(path), expected);
    }

    void readsEveryRecordAcrossBlocks() {
        // Enough records that the read spans several blocks and ends in a partial one.
        const QString path = file(QStringLiteral("many.dbf"));
        const int count = 12345;
        fillTable(path, count);
        const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        QCOMPARE(table.recordCount(), quint32(count));
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes.size(), 417 + count * 425 + 1);
        std::uint32_t expectedNumber = 0;
        // Results are gathered in a flag because a QCOMPARE inside the lambda would return from
        // the lambda only, not from the test.
        bool same = true;
        table.forEachRecord([&](std::uint32_t number, const char* record) {
            // The number is checked before the bytes are sliced, and after the first mismatch
            // nothing more is sliced, so a wrong number does not lead to reading past the end of
            // the array.
            same = same && number == expectedNumber &&
                   QByteArrayView(record, 425) ==
                       QByteArrayView(bytes).sliced(417 + qsizetype(number) * 425, 425);
            ++expectedNumber;
        });
        QVERIFY(same);
        // Deleted records are visited too: every third one carries the mark, yet the calls add up
        // to the full 12345.
        QCOMPARE(expectedNumber, quint32(count));
    }

    void packKeepsLiveRecordsAndHeaderBytes() {
        const QString path = file(QStringLiteral("pack.dbf"));
        fillTable(path, 7); // records 1 and 4 deleted
        QByteArray original = readFile(path);
        original[28] = '\x01'; // as if another program had given the table an index
        writeFile(path, original);

        {
            // The block closes the exclusive table before the file is opened again below.
            DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
            table.pack();
            // packedBytes takes header byte 28 over from the original, where it was set above, so
            // the expected bytes need it cleared.
            QByteArray packed = packedBytes(original, 417, 425);
            packed[28] = 0; // the index would no longer match the rows
            QCOMPARE(readFile(path), packed);
            QCOMPARE(table.recordCount(), 5u);
            QCOMPARE(table.productionIndexFlag(), 0);
            QCOMPARE(table.languageDriver(), 0xC8);
            // The pack builds its result under this name beside the table, and nothing may stay
            // there once it is done.
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".pack")));

            // Still usable, and still locked, on the new file.
            const ChildResult child =
                runChild({QStringLiteral("--open"), path, QStringLiteral("shared")});
            QCOMPARE(child.exitCode, 1);
            // An append after the pack must go to the new file, behind the five kept records, and
            // not to the place the seven old ones took up.
            table.appendRecord(table.readRecord(0));
            QCOMPARE(table.recordCount(), 6u);
        }
        const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        // The table is opened anew so that the count and the sixth record come from the file and
        // not from what the packing object remembered.
        QCOMPARE(table.recordCount(), 6u);
        QCOMPARE(table.readRecord(5), table.readRecord(0));
    }

    // Another dBase program must not read the rows through an index they no longer match.
    void everyWriteDropsTheProductionIndex_data() {
        QTest::addColumn<QString>("write");
        for (const char* write : {"append", "rewrite", "delete", "change", "pack"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }

    void everyWriteDropsTheProductionIndex() {
        QFETCH(QString, write);
        const QString path = file(QStringLiteral("indexed-%1.dbf").arg(write));
        fillTable(path, 3);
        QByteArray bytes = readFile(path);
        bytes[28] = '\x01';
        writeFile(path, bytes);
        // The index has the table's base name but is all in capitals, so the write has to find it
        // without regard to letter case.
        const QString index = file(QStringLiteral("INDEXED-%1.MDX").arg(write.toUpper()));
        writeFile(index, "index");
        {
            // Each row does one kind of write on a table whose flag is set and whose index file
            // exists. The names contain the kind of write, so the rows do not meet each other's
            // files.
            DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
            if (write == "append")
                table.appendRecord(table.readRecord(0));
            else if (write == "rewrite")
                table.rewriteRecord(1, table.readRecord(0));
            else if (write == "delete")
                table.markDeleted(0);
            else if (write == "change")
                table.changeRecords({2}, [](char* record) { record[1] = 'X'; });
            else
                table.pack();
            // The object must know of the change at once; the two checks after the block look at
            // the disk.
            QCOMPARE(table.productionIndexFlag(), 0);
        }
        QCOMPARE(readFile(path)[28], '\0');
        QVERIFY(!QFileInfo::exists(index));
    }

    void packNeedsExclusiveAccess() {
        const QString path = file(QStringLiteral("packshared.dbf"));
        fillTable(path, 4);
        const QByteArray before = readFile(path);
        DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        // The shared open succeeds and it is the pack itself that refuses, before it changes any
        // byte of the table.
        QVERIFY_THROWS_EXCEPTION(StoreError, table.pack());
        QCOMPARE(readFile(path), before);
    }

    // Any open may stand beside a reader or a writer, but one writer at a time, and an open
    // that must have the table alone beside nothing.
    void secondProcessLocks_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("opens");
        const QStringList kinds{QStringLiteral("shared"), QStringLiteral("write"),
                                QStringLiteral("exclusive")};
        for (const QString& held : kinds)
            for (const QString& asked : kinds) {
                // Of the nine pairs three open: shared beside shared, write beside shared, and
                // shared beside write. Two writers exclude each other, and any pair with an
                // exclusive side is refused.
                const bool opens = held != u"exclusive" && asked != u"exclusive" &&
                                   (held == u"shared" || asked == u"shared");
                QTest::addRow("%s held, %s asked", qPrintable(held), qPrintable(asked))
                    << held << asked << opens;
            }
    }

    void secondProcessLocks() {
        QFETCH(QString, held);
        QFETCH(QString, asked);
        QFETCH(bool, opens);
        const QString path = file(QStringLiteral("locked.dbf"));
        // The first row makes the table and the later ones use it again, since opening and closing
        // does not alter what this test looks at.
        if (!QFileInfo::exists(path))
            fillTable(path, 2);
        {
            // The holder keeps its lock until the end of the block, so the child asks while it is
            // still held.
            const DbfFile holder = DbfFile::open(path, accessNamed(held));
            const ChildResult child = runChild({QStringLiteral("--open"), path, asked});
            // A child that died would also have failed to open the table, so a crash is ruled out
            // before its exit code is read.
            QVERIFY(!child.crashed);
            QCOMPARE(child.exitCode, opens ? 0 : 1);
            if (!opens) {
                // The refusal must name the table and say that another program holds it, and not
                // report some general failure to open.
                QVERIFY2(child.output.contains(path), qPrintable(child.output));
                QVERIFY2(child.output.contains(QStringLiteral("alt program")),
                         qPrintable(child.output));
            }
        }
        // With the holder gone the same request succeeds. This shows that the lock was the cause
        // of the refusal and that closing the table gives it up.
        QCOMPARE(runChild({QStringLiteral("--open"), path, asked}).exitCode, 0);
    }

    void crashDuringPackLeavesOneWholeTable() {
        const QString path = file(QStringLiteral("crash.dbf"));
        const int count = 6000; // about 2.5 MB: the pack writes it in more than one block
        fillTable(path, count);
        const QByteArray original = readFile(path);
        // Worked out before any child runs, so that the file left behind by each stop can be held
        // against the only two states allowed.
        const QByteArray packed = packedBytes(original, 417, 425);

        int stop = 1;
        // Round n starts from the original table and kills the child at its n-th pack step. The
        // loop ends with the first child that gets through the whole pack, so it covers every step
        // without knowing how many there are.
        for (;; ++stop) {
            QFile::remove(path);
            writeFile(path, original);
            const ChildResult child =
                runChild({QStringLiteral("--pack-until"), path, QString::number(stop)});
            // Read before the table is opened here, so the bytes are those the stopped child left.
            const QByteArray after = readFile(path);
            {
                // Whichever state was left, it must open as a proper table. The block closes this
                // one again, because the exclusive open further down cannot stand beside it.
                const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
                QVERIFY2(after == original || after == packed,
                         qPrintable(QStringLiteral("stopped at step %1").arg(stop)));
                // A third of the records are deleted, so a finished pack holds 6000 - 2000 = 4000.
                QCOMPARE(table.recordCount(),
                         after == original ? quint32(count) : quint32(count - count / 3));
            }
            if (!child.crashed) {
                QCOMPARE(child.exitCode, 0);
                QCOMPARE(after, packed);
                break;
            }
            // The next pack clears what the stopped one left behind.
            DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
            // This pack has to give the same bytes from either state. If the stopped child had
            // already put the packed table in place, packing again must not raise the change count
            // a second time.
            table.pack();
            QCOMPARE(readFile(path), packed);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".pack")));
        }
        // The last round is the one that was not killed, so a final value of 5 means four steps
        // were passed. If the hook were never called, the loop would end at 1 with a correct table
        // and prove nothing; this check catches that.
        QVERIFY2(stop >= 5, "the pack passed fewer steps than it has");
    }

    void damagedFilesAreRefusedUntouched_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        // Two fields (C5, N3,0), two records: header 97 bytes, records 9 bytes.
        QByteArray good(32, '\0');
        good[0] = '\x03';
        good[4] = 2;
        good[8] = 97;
        good[10] = 9;
        good[29] = '\xC8';
        QByteArray first(32, '\0');
        first.replace(0, 4, "NUME");
        first[11] = 'C';
        first[16] = 5;
        QByteArray second(32, '\0');
        second.replace(0, 2, "NR");
        second[11] = 'N';
        second[16] = 3;
        // Each record is a blank mark, five bytes of name and three of number, 9 in all, so the
        // whole file is 97 + 18 + 1 = 116 bytes.
        good += first + second + '\x0D' + " ANA    1 ION   22" + '\x1A';

        // Gives a copy of the good file with one byte replaced, so that a row has a single fault
        // and its message can be tied to it.
        const auto with = [&](int at, char value) {
            QByteArray bytes = good;
            bytes[at] = value;
            return bytes;
        };
        QTest::newRow("empty file") << QByteArray() << "fisierul este gol";
        // 20 bytes are less than the fixed 32 at the start, and the 70 of the next row end inside
        // the second descriptor.
        QTest::newRow("truncated header") << good.left(20) << "antetul este trunchiat";
        QTest::newRow("truncated descriptors") << good.left(70) << "antetul este trunchiat";
        // After the header 19 bytes remain, enough for two records of 9 but not for the three
        // announced.
        QTest::newRow("record count past the end")
            << with(4, 3) << "antetul numara 3 inregistrari, dar fisierul cuprinde doar 2";
        // 129 would be right for three fields and the 65 below for one. The file has two
        // descriptors before its terminator, so both contradict it.
        QTest::newRow("header length too long")
            << with(8, char(97 + 32)) << "lungimea antetului (129";
        QTest::newRow("header length too short") << with(8, 65) << "lungimea antetului (65";
        QTest::newRow("record length wrong") << with(10, 10) << "lungimea inregistrarii (10";
        // Byte 32 + 32 + 11 is the type letter of the second descriptor, that of NR. The rows
        // below change the same byte.
        QTest::newRow("memo field")
            << with(32 + 32 + 11, 'M')
            << "campul NR are tipul 'M', pe care programul nu il poate citi";
        QTest::newRow("field of unknown type") << with(32 + 32 + 11, 'X') << "tipul 'X'";
        // A date takes eight bytes, while NR keeps its length of 3.
        QTest::newRow("date field of wrong length")
            << with(32 + 32 + 11, 'D') << "campul NR de tip 'D' are lungimea 3";
        // The record length is lowered to 1 + 0 + 3 = 4 as well. Otherwise it would disagree with
        // the fields, and the refusal could be about that instead of the empty field.
        QTest::newRow("character field of length zero") << [&] {
            QByteArray bytes = with(32 + 16, 0);
            bytes[10] = 4;
            return bytes;
        }() << "campul NUME de tip 'C' are lungimea 0";
        // Repeated so that the text is longer than a header and is not turned away merely for
        // being too short.
        QTest::newRow("not a dBase file")
            << QByteArray("Acesta este un document text, nu o tabela.\n").repeated(4)
            << "nu este un fisier dBase";
        // Byte 96 is where the terminator belongs; with a blank there the header length of 97 no
        // longer fits.
        QTest::newRow("no terminator") << with(96, ' ') << "lungimea antetului (97";
    }

    void damagedFilesAreRefusedUntouched() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = file(QStringLiteral("damaged.dbf"));
        writeFile(path, bytes);
        // Exclusive access is tried as well because it allows writing, and the file must still
        // have its original bytes after the refusal.
        for (const auto access : {DbfFile::Access::Shared, DbfFile::Access::Exclusive}) {
            try {
                DbfFile table = DbfFile::open(path, access);
                QFAIL("a damaged file opened");
            } catch (const StoreError& error) {
                QVERIFY2(error.message().contains(QLatin1Char('"') + path + QLatin1Char('"')),
                         qPrintable(error.message()));
                QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            }
            QCOMPARE(readFile(path), bytes);
        }
    }

    void toleratedOddities_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<char>("version");
        QTest::newRow("no end-of-file byte") << QByteArray() << '\x03';
        // The length is given because the bytes contain a NUL, at which a plain string literal
        // would end.
        QTest::newRow("junk after the records") << QByteArray("\x1A\x00junk", 6) << '\x03';
        QTest::newRow("dBase III with memo flag") << QByteArray("\x1A") << '\x83';
    }

    void toleratedOddities() {
        QFETCH(QByteArray, tail);
        QFETCH(char, version);
        const QString path = file(QStringLiteral("odd.dbf"));
        // The rows share one file name, so the table left by the previous row has to go first.
        QFile::remove(path);
        fillTable(path, 3);
        QByteArray bytes = readFile(path);
        // Removes the end-of-file byte that a filled table ends with; the row's own tail takes its
        // place.
        bytes.chop(1);
        bytes[0] = version;
        writeFile(path, bytes + tail);
        {
            DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
            QCOMPARE(table.recordCount(), 3u);
            QCOMPARE(fieldcodec::displayText(table.fields()[0], table.readRecord(2).constData()),
                     QStringLiteral("2"));
            // The place of the new record must follow from the record count and not from the file
            // size. Written after the junk bytes, it would not come back as record 3 below.
            table.appendRecord(table.readRecord(0));
        }
        const DbfFile again = DbfFile::open(path, DbfFile::Access::Shared);
        QCOMPARE(again.recordCount(), 4u);
        QCOMPARE(again.readRecord(3), again.readRecord(0));
    }

    void readsTheLayoutsOfOtherVersions_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Builds the same two-record table in different layouts: start is where the descriptors
        // begin, descriptor is the size of one, and typeAt and lengthAt are positions inside it.
        // The header length follows from these, 68 + 2 * 48 + 1 = 165 for the first row and 97 for
        // a 32-byte layout.
        const auto table = [](char version, int start, int descriptor, int typeAt, int lengthAt) {
            QByteArray bytes(start, '\0');
            bytes[0] = version;
            bytes[4] = 2;
            const int headerLength = start + 2 * descriptor + 1;
            bytes[8] = char(headerLength);
            // One mark byte, 10 of text and 5 of number. The records do not depend on the layout
            // of the header.
            bytes[10] = 16;
            for (const auto& [name, type, length] :
                 {std::tuple{"NUME", 'C', 10}, std::tuple{"NR", 'N', 5}}) {
                QByteArray d(descriptor, '\0');
                d.replace(0, int(qstrlen(name)), name);
                d[typeAt] = type;
                d[lengthAt] = char(length);
                bytes += d;
            }
            return bytes + '\x0D' + " " + padded("ANA", 10) + rightAligned("1", 5) + " " +
                   padded("ION", 10) + rightAligned("22", 5) + '\x1A';
        };
        // This row and the next have the same version byte but different descriptors, so the
        // version byte alone cannot tell the reader which layout it has.
        QTest::newRow("dBase 7") << table('\x04', 68, 48, 32, 33);
        QTest::newRow("dBase IV marked 0x04") << table('\x04', 32, 32, 11, 16);
        QTest::newRow("dBase IV with memo flag") << table('\x8B', 32, 32, 11, 16);
        QTest::newRow("Visual FoxPro") << [&] {
            QByteArray bytes = table('\x30', 32, 32, 11, 16);
            // Visual FoxPro keeps 263 more header bytes after the terminator. The records then
            // start at 97 + 263 = 360, stored as 104 and 1, and not right behind the terminator.
            bytes.insert(32 + 64 + 1, QByteArray(263, '\0'));
            bytes[8] = char((32 + 64 + 1 + 263) & 0xFF);
            bytes[9] = char((32 + 64 + 1 + 263) >> 8);
            return bytes;
        }();
    }

    void readsTheLayoutsOfOtherVersions() {
        QFETCH(QByteArray, bytes);
        const QString path = file(QStringLiteral("version.dbf"));
        writeFile(path, bytes);
        const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        QCOMPARE(table.fields().size(), 2);
        QCOMPARE(table.fields()[1].name, QStringLiteral("NR"));
        QCOMPARE(table.fields()[1].offset, 11);
        QStringList rows;
        table.forEachRecord([&](std::uint32_t, const char* record) {
            rows << fieldcodec::displayText(table.fields()[0], record) + u'|' +
                        fieldcodec::displayText(table.fields()[1], record);
        });
        // Every layout has to give the same rows, which only works if the start of the records was
        // found correctly.
        QCOMPARE(rows, QStringList({QStringLiteral("ANA|1"), QStringLiteral("ION|22")}));
    }

    void displayTexts_data() {
        QTest::addColumn<char>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");
        // The literal is split because E is a hex digit and would be read as part of the escape.
        // The row below for written text is split before its A for the same reason.
        QTest::newRow("text padded") << 'C' << 7 << 0
                                     << QByteArray("\xAA"
                                                   "ERB   ")
                                     << "ŞERB" << false;
        // Only the padding on the right is dropped; blanks in front or between letters belong to
        // the text.
        QTest::newRow("text keeps its left blanks")
            << 'C' << 5 << 0 << QByteArray(" A B ") << " A B" << false;
        QTest::newRow("text blank") << 'C' << 3 << 0 << QByteArray("   ") << "" << true;
        QTest::newRow("text padded with NULs")
            << 'C' << 4 << 0 << QByteArray("AB\0\0", 4) << "AB" << false;
        // Long fields lose their padding eight bytes at a time, then byte by byte.
        QTest::newRow("long text padded")
            << 'C' << 20 << 0 << QByteArray("ION").leftJustified(20) << "ION" << false;
        // Eight blanks in a row lie inside the text here. Trimming has to stop at the B and must
        // not take them for padding.
        QTest::newRow("long text, a letter after eight blanks")
            << 'C' << 24 << 0 << (QByteArray("A") + QByteArray(8, ' ') + "B").leftJustified(24)
            << "A        B" << false;
        QTest::newRow("long text blank") << 'C' << 16 << 0 << QByteArray(16, ' ') << "" << true;
        // Both kinds of padding in one field: the NULs at the end and the blanks before them must
        // go.
        QTest::newRow("long text, blanks then NULs")
            << 'C' << 20 << 0 << QByteArray("AB").leftJustified(10) + QByteArray(10, '\0') << "AB"
            << false;
        QTest::newRow("whole number")
            << 'N' << 10 << 0 << QByteArray("        42") << "42" << false;
        QTest::newRow("negative number") << 'N' << 5 << 0 << QByteArray("  -17") << "-17" << false;
        QTest::newRow("number with decimals")
            << 'N' << 8 << 2 << QByteArray("   12.50") << "12.50" << false;
        QTest::newRow("number with leading zeros")
            << 'N' << 5 << 0 << QByteArray("00042") << "42" << false;
        // Numbers are shown in a normal form and not copied: a zero loses its minus sign, as
        // leading zeros are lost in the row above.
        QTest::newRow("negative zero") << 'N' << 3 << 0 << QByteArray(" -0") << "0" << false;
        QTest::newRow("number blank") << 'N' << 4 << 0 << QByteArray("    ") << "" << true;
        QTest::newRow("float") << 'F' << 10 << 3 << QByteArray("     3.250") << "3.250" << false;
        QTest::newRow("date") << 'D' << 8 << 0 << QByteArray("20240229") << "29.02.2024" << false;
        QTest::newRow("date blank") << 'D' << 8 << 0 << QByteArray("        ") << "" << true;
        // 2023 has no 29 February. The text is empty as for a blank date, but the field is not
        // null, since something is written in it; the zeros below behave the same way.
        QTest::newRow("date that does not exist")
            << 'D' << 8 << 0 << QByteArray("20230229") << "" << false;
        QTest::newRow("date of zeros") << 'D' << 8 << 0 << QByteArray("00000000") << "" << false;
        QTest::newRow("logical true") << 'L' << 1 << 0 << QByteArray("t") << "T" << false;
        QTest::newRow("logical no") << 'L' << 1 << 0 << QByteArray("N") << "F" << false;
        // The question mark is neither true nor false and shows as nothing, yet it does not count
        // as null.
        QTest::newRow("logical unknown") << 'L' << 1 << 0 << QByteArray("?") << "" << false;
    }

    void displayTexts() {
        QFETCH(char, type);
        QFETCH(int, length);
        QFETCH(int, decimals);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, null);
        const FieldDescriptor field{QStringLiteral("X"), FieldType(type), length, decimals, 3};
        // The field starts at offset 3 between letters that are not blanks, so reading a byte too
        // early or too late would change the text or the null result.
        const QByteArray record = "*ab" + bytes + "zz";
        QCOMPARE(fieldcodec::displayText(field, record.constData()), text);
        QCOMPARE(fieldcodec::isNull(field, record.constData()), null);
    }

    void writtenFields_data() {
        QTest::addColumn<char>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << 'C' << 6 << 0 << QVariant(QStringLiteral("ŢARĂ"))
                              << QByteArray("\xDE"
                                            "AR\xC3  ");
        // cp1250 has these letters only with a cedilla, so the comma-below forms are stored as the
        // cedilla bytes.
        QTest::newRow("comma-below letters")
            << 'C' << 2 << 0 << QVariant(QStringLiteral("Șț")) << QByteArray("\xAA\xFE");
        // The limit is one byte per letter of the code page; in UTF-8 these three letters would
        // take six.
        QTest::newRow("text that just fits")
            << 'C' << 3 << 0 << QVariant(QStringLiteral("ĂÎÂ")) << QByteArray("\xC3\xCE\xC2");
        QTest::newRow("empty text") << 'C' << 3 << 0 << QVariant(QString()) << QByteArray("   ");
        QTest::newRow("whole number")
            << 'N' << 10 << 0 << QVariant(1234.0) << QByteArray("      1234");
        QTest::newRow("decimals") << 'N' << 8 << 2 << QVariant(-3.5) << QByteArray("   -3.50");
        // 2.5 becomes 3, where rounding halves to the even digit would give 2. The row below does
        // the same on the negative side: -0.25 becomes -0.3.
        QTest::newRow("half rounds away from zero")
            << 'N' << 4 << 0 << QVariant(2.5) << QByteArray("   3");
        QTest::newRow("negative half") << 'N' << 5 << 1 << QVariant(-0.25) << QByteArray(" -0.3");
        // -0.01 rounds to zero at one decimal, and the minus sign must not remain in front of it.
        QTest::newRow("negative zero") << 'N' << 5 << 1 << QVariant(-0.01) << QByteArray("  0.0");
        QTest::newRow("number that just fits")
            << 'N' << 3 << 0 << QVariant(999.0) << QByteArray("999");
        // Text for a number field is trimmed, parsed and then rounded like any number, so 2.25
        // ends up as 2.3.
        QTest::newRow("number text")
            << 'N' << 6 << 1 << QVariant(QStringLiteral(" 2.25 ")) << QByteArray("   2.3");
        QTest::newRow("date") << 'D' << 8 << 0 << QVariant(QDate(2001, 9, 1))
                              << QByteArray("20010901");
        // The year is filled up to four digits, as the field has a fixed layout of eight.
        QTest::newRow("date before the year 1000")
            << 'D' << 8 << 0 << QVariant(QDate(999, 12, 31)) << QByteArray("09991231");
        QTest::newRow("null date") << 'D' << 8 << 0 << QVariant(QDate()) << QByteArray("        ");
        QTest::newRow("date text")
            << 'D' << 8 << 0 << QVariant(QStringLiteral("05.11.1975")) << QByteArray("19751105");
    }

    void writtenFields() {
        QFETCH(char, type);
        QFETCH(int, length);
        QFETCH(int, decimals);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        const FieldDescriptor field{QStringLiteral("X"), FieldType(type), length, decimals, 2};
        // The field begins as question marks between two brackets. Leftover marks show that
        // padding was not written, and a damaged bracket shows a write outside the field.
        QByteArray record = "*<" + QByteArray(length, '?') + ">";
        // Text also goes to number and date fields through writeText, which parses it according to
        // the field's type.
        if (value.typeId() == QMetaType::Double)
            fieldcodec::writeNumber(field, value.toDouble(), record.data());
        else if (value.typeId() == QMetaType::QDate)
            fieldcodec::writeDate(field, value.toDate(), record.data());
        else
            fieldcodec::writeText(field, value.toString(), record.data());
        QCOMPARE(record, "*<" + bytes + ">");
    }

    void refusedValues_data() {
        QTest::addColumn<char>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // The count is in letters, 6, and not in UTF-8 bytes, of which this name has 8.
        QTest::newRow("text too long")
            << 'C' << 5 << 0 << QVariant(QStringLiteral("ŞERBĂN"))
            << "Valoarea \"ŞERBĂN\" este prea lunga pentru coloana NUMEP: are 6 caractere, "
               "incap cel mult 5.";
        // Ü, Ł, Ó and Ź exist in cp1250 and pass; Å is the first letter that does not, so the
        // message names it.
        QTest::newRow("character outside the code page")
            << 'C' << 20 << 0 << QVariant(QStringLiteral("MÜLLER ŁÓDŹ ÅSA"))
            << "Valoarea \"MÜLLER ŁÓDŹ ÅSA\" a coloanei NUMEP contine caracterul \"Å\" (U+00C5)";
        // Qt holds this character as two UTF-16 units. The message has to join them and give one
        // code point, not half of a pair.
        QTest::newRow("character beyond the plane")
            << 'C' << 20 << 0 << QVariant(QStringLiteral("ANA \U0001F600"))
            << "contine caracterul \"\U0001F600\" (U+1F600)";
        // The width is that of the finished text: with one decimal, 123 becomes 123.0, five
        // characters for four places.
        QTest::newRow("number too wide")
            << 'N' << 4 << 1 << QVariant(123.0)
            << "Numarul 123.0 nu incape in coloana NUMEP: are 5 caractere, incap cel mult 4.";
        QTest::newRow("number that is not a number")
            << 'N' << 4 << 0 << QVariant(std::numeric_limits<double>::quiet_NaN())
            << "Coloana NUMEP nu poate primi valoarea nan.";
        QTest::newRow("text that is not a number")
            << 'N' << 4 << 0 << QVariant(QStringLiteral("12a"))
            << "Valoarea \"12a\" a coloanei NUMEP nu este un numar.";
        QTest::newRow("text that is not a date")
            << 'D' << 8 << 0 << QVariant(QStringLiteral("31.02.2020"))
            << "Valoarea \"31.02.2020\" a coloanei NUMEP nu este o data in formatul dd.MM.yyyy.";
        // The number would fit the eight bytes, but writeNumber refuses a date column whatever the
        // value.
        QTest::newRow("number into a date")
            << 'D' << 8 << 0 << QVariant(5.0)
            << "Valoarea \"5\" nu poate fi scrisa in coloana NUMEP, care primeste date "
               "calendaristice.";
    }

    void refusedValues() {
        QFETCH(char, type);
        QFETCH(int, length);
        QFETCH(int, decimals);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const FieldDescriptor field{QStringLiteral("NUMEP"), FieldType(type), length, decimals, 1};
        const QByteArray before = "*" + QByteArray(length, '?');
        QByteArray record = before;
        try {
            if (value.typeId() == QMetaType::Double)
                fieldcodec::writeNumber(field, value.toDouble(), record.data());
            else
                fieldcodec::writeText(field, value.toString(), record.data());
            QFAIL("the value was written");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().startsWith(message) || error.message().contains(message),
                     qPrintable(error.message()));
        }
        // Values are checked before the first byte is written, so after a refusal the caller's
        // record is as it was.
        QCOMPARE(record, before);
    }

    void otherProgramsReadOurTable() {
        if (!pythonHas("dbfread") || !pythonHas("dbf"))
            QSKIP("needs /usr/bin/python3 with the Debian modules python3-dbfread and python3-dbf");
        const QString path = file(QStringLiteral("ours.dbf"));
        DbfFile::create(path, persontable::fields());
        {
            // The block closes the table and so gives up the exclusive lock before Python opens
            // the file.
            DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
            table.appendRecord(norvix::testing::recordBytes(
                table,
                tablePerson(12, QStringLiteral("ŞTEFĂNESCU ÎON ŢUŢU"), QStringLiteral("BÂRLAD"),
                            QDate(1931, 12, 31), QDate(2020, 2, 29))));
            table.appendRecord(norvix::testing::recordBytes(
                table,
                tablePerson(3, QStringLiteral("ANA"), QStringLiteral("IAŞI"), QDate(2000, 1, 1))));
        }
        // Both readers pick the code page from the language driver byte.
        const QString script = QStringLiteral(R"(
import sys, json, dbfread, dbf
rows = [dict(IDOM=r['IDOM'], NUMEP=r['NUMEP'], LOCALIT=r['LOCALIT'],
             DATAN=str(r['DATAN']), DATAD=r['DATAD'] and str(r['DATAD']))
        for r in dbfread.DBF(sys.argv[1])]
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
other = [dict(IDOM=int(r['idom']), NUMEP=r['numep'].rstrip(), LOCALIT=r['localit'].rstrip(),
              DATAN=str(r['datan']), DATAD=r['datad'] and str(r['datad']) or None)
         for r in t]
t.close()
print(json.dumps([rows, other, t.codepage.name]))
)");
        QProcess process;
        process.start(python(), {QStringLiteral("-c"), script, path});
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QJsonArray result = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        // Comparing parsed JSON makes the order of the keys and the blanks in this text
        // irrelevant.
        const QJsonArray expected = QJsonDocument::fromJson(R"([
            {"IDOM": 12, "NUMEP": "ŞTEFĂNESCU ÎON ŢUŢU", "LOCALIT": "BÂRLAD",
             "DATAN": "1931-12-31", "DATAD": "2020-02-29"},
            {"IDOM": 3, "NUMEP": "ANA", "LOCALIT": "IAŞI", "DATAN": "2000-01-01",
             "DATAD": null}])")
                                        .array();
        QCOMPARE(result.at(0).toArray(), expected);
        QCOMPARE(result.at(1).toArray(), expected);
        QVERIFY2(result.at(2).toString().contains(QStringLiteral("cp1250")),
                 qPrintable(result.at(2).toString()));
    }

    void weReadAnotherProgramsTable() {
        if (!pythonHas("dbf"))
            QSKIP("needs /usr/bin/python3 with the Debian module python3-dbf");
        const QString path = file(QStringLiteral("theirs.dbf"));
        // Includes a float and a logical column, and a second row with missing values. The code
        // page is set to cp1250 so that the file declares the same one this program uses.
        const QString script = QStringLiteral(R"(
import sys, datetime, dbf
t = dbf.Table(sys.argv[1], 'NUMEP C(30); VARSTA N(5,0); SUMA F(10,2); VIU L; DATAN D',
              dbf_type='db3', codepage='cp1250')
t.open(dbf.READ_WRITE)
t.append(('ŞTEFĂNESCU ÎON ţâ', 42, 12.5, True, datetime.date(1980, 3, 15)))
t.append(('ANA', None, None, False, None))
t.close()
)");
        QProcess process;
        process.start(python(), {QStringLiteral("-c"), script, path});
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

        // From here on only DbfFile reads the file, and the expected values are those the script
        // was given.
        const DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
        QCOMPARE(table.languageDriver(), 0xC8);
        QCOMPARE(table.recordCount(), 2u);
        QStringList rows;
        table.forEachRecord([&](std::uint32_t, const char* record) {
            QStringList cells;
            for (const FieldDescriptor& field : table.fields())
                cells << fieldcodec::displayText(field, record);
            rows << cells.join(u'|');
        });
        // A missing number or date shows as nothing between the bars, while a logical false is a
        // value and shows as F. 12.5 appears as 12.50 because the column has two decimals.
        QCOMPARE(rows, QStringList({QStringLiteral("ŞTEFĂNESCU ÎON ţâ|42|12.50|T|15.03.1980"),
                                    QStringLiteral("ANA|||F|")}));
        const auto& f = table.fields();
        const QByteArray first = table.readRecord(0);
        QCOMPARE(fieldcodec::date(f[4], first.constData()), std::optional(QDate(1980, 3, 15)));
        QCOMPARE(fieldcodec::number(f[2], first.constData()), std::optional(12.5));
    }
};

namespace {

// The second process of the lock and crash tests: this binary run with one of these arguments.
int childMain(const QStringList& args) {
    try {
        // Four arguments: the program, the option, the table's path, and the access name or step
        // number. Exit code 0 means done, 1 a StoreError, and 2 arguments that fit neither form.
        if (args.size() == 4 && args[1] == u"--open") {
            // A lock that another holds is waited for a moment only.
            DbfFile::setLockWait(std::chrono::milliseconds(300));
            const DbfFile table = DbfFile::open(args[2], accessNamed(args[3]));
            std::puts("opened");
            return 0;
        }
        if (args.size() == 4 && args[1] == u"--pack-until") {
            // Static, so that the lambda below can count it down without capturing it.
            static int remaining = args[3].toInt();
            // Called at each step of the pack. SIGKILL ends the process at once, with no
            // destructor or clean-up run, which is how the table is left half done. If the pack
            // has fewer steps than asked for, the counter does not reach zero and the child ends
            // with code 0.
            testing::packStepHook = [](testing::PackStep) {
                if (--remaining == 0)
                    std::raise(SIGKILL);
            };
            DbfFile table = DbfFile::open(args[2], DbfFile::Access::Exclusive);
            table.pack();
            return 0;
        }
    } catch (const StoreError& error) {
        // The message goes to standard output, where runChild collects it and secondProcessLocks
        // looks for the path in it.
        std::puts(error.what());
        return 1;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // QTest's own options start with a single dash, so two dashes are free to mark a child run and
    // ordinary test options still reach qExec.
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-') {
        QCoreApplication app(argc, argv);
        return childMain(app.arguments());
    }
    // The application object must exist before the tests run, because runChild asks it for the
    // path of this binary.
    QCoreApplication app(argc, argv);
    TestDbfFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbffile.moc"
