/*
 * Checks the backup archive from both ends: folders are listed, packed and unpacked, and archives
 * built by hand are fed to the reader. An archive is a 32-bit count, then for each file the name's
 * length, the name in Windows-1250, the unpacked size and a zlib stream. The stream's own length
 * is not stored, so the reader must find where it ends to reach the next entry. listFiles answers
 * with no value when it cannot give a list, while writer and reader throw ArchiveError. Damaged
 * archives also go through restoreDataFolder, which must leave the data folder as it was.
 */
#include "BackupFixtures.h"

#include "backup/core/Archive.h"
#include "backup/core/Backup.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

using namespace backuptest;
using namespace norvix::backup;

using Files = QMap<QString, QByteArray>;

namespace {

// The writer's output is compared with these streams byte for byte, so another compression level
// could fail here even though the files would still unpack correctly.
const QByteArray zlibX = QByteArray::fromHex("78daab000000790079");
const QByteArray zlibNorvix = QByteArray::fromHex("78daf3cb2f2acbace002000b0a0291");

// Two entries: "a.txt" holding "x" and "Om.dbf" holding "Norvix\n".
QByteArray twoEntries() {
    // The sizes 1 and 7 are those of the unpacked contents, not of the streams; the stream for "x"
    // alone takes 9 bytes.
    return int32(2) + entry("a.txt", 1, zlibX) + entry("Om.dbf", 7, zlibNorvix);
}

QByteArray withByte(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

// Overwrites exactly as many bytes as it is given, so the length and all later offsets of the
// archive stay the same.
QByteArray replaced(QByteArray bytes, qsizetype at, const QByteArray& with) {
    return bytes.replace(at, with.size(), with);
}

// Random bytes hardly compress, so the packed stream is about as long as the input.
QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

class TestArchive : public QObject {
    Q_OBJECT

private slots:
    void listsOnlyNonEmptyFiles();
    void archiveBytesOfSmallFolder();
    void folderWithoutDataGivesNoArchive_data();
    void folderWithoutDataGivesNoArchive();
    void roundTrip_data();
    void roundTrip();
    void damagedArchiveFails_data();
    void damagedArchiveFails();
    void plainFileNames_data();
    void plainFileNames();
    void unstorableNameFailsListing_data();
    void unstorableNameFailsListing();
    void failedWriteLeavesNoArchive();
    void replacesExistingArchive();
};

void TestArchive::listsOnlyNonEmptyFiles() {
    QTemporaryDir dir;
    writeFile(dir.filePath("b"), "x");
    writeFile(dir.filePath("A.txt"), "text");
    writeFile(dir.filePath("empty"), "");
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    writeFile(dir.filePath("sub/inner"), "inner");

    const std::optional<QStringList> files = listFiles(dir.path());
    QVERIFY(files);
    QCOMPARE(*files, QStringList({dir.filePath("A.txt"), dir.filePath("b")}));
}

void TestArchive::archiveBytesOfSmallFolder() {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "x");
    writeFile(dir.filePath("Om.dbf"), "Norvix\n");
    writeFile(dir.filePath(QString::fromUtf8("Ţară.txt")), "x");
    writeFile(dir.filePath("gol"), "");
    // The archive is written into a subfolder of the folder being saved. As subfolders are not
    // listed, neither the older archive nor the new one is packed.
    QVERIFY(QDir(dir.path()).mkdir("Arhive"));
    writeFile(dir.filePath("Arhive/vechi.nvx"), "old");

    const std::optional<QStringList> files = listFiles(dir.path());
    QVERIFY(files);
    const QString archive = dir.filePath("Arhive/nou.nvx");
    writeArchive(archive, *files);

    // Ţ and ă are 0xDE and 0xE3 in Windows-1250.
    const QByteArray romanian = QByteArray::fromHex("de6172e32e747874");
    // Three entries, as the empty gol is left out. The order ignores case, a.txt before Om.dbf,
    // and the name length counts Windows-1250 bytes: 8 for Ţară.txt, where UTF-8 would need 10.
    const QByteArray expected = int32(3) + entry("a.txt", 1, zlibX) +
                                entry("Om.dbf", 7, zlibNorvix) + entry(romanian, 1, zlibX);
    QCOMPARE(readFile(archive).toHex(), expected.toHex());

    QTemporaryDir out;
    extractArchive(archive, out.path());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
             QStringList({"Om.dbf", "a.txt", QString::fromUtf8("Ţară.txt")}));
    QCOMPARE(readFile(out.filePath(QString::fromUtf8("Ţară.txt"))), QByteArray("x"));
}

void TestArchive::folderWithoutDataGivesNoArchive_data() {
    QTest::addColumn<QStringList>("emptyFiles");
    QTest::addColumn<bool>("subfolder");
    QTest::newRow("nothing") << QStringList() << false;
    QTest::newRow("empty files") << QStringList({"Om.dbf", "Norvix.ini"}) << false;
    QTest::newRow("a subfolder") << QStringList() << true;
}

void TestArchive::folderWithoutDataGivesNoArchive() {
    QFETCH(QStringList, emptyFiles);
    QFETCH(bool, subfolder);
    QTemporaryDir dir;
    for (const QString& name : emptyFiles)
        writeFile(dir.filePath(name), "");
    if (subfolder) {
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        writeFile(dir.filePath("sub/Om.dbf"), "data");
    }
    // Nothing to save is reported as an absent value, not as an empty list, and a folder that does
    // not exist gives the same answer.
    QVERIFY(!listFiles(dir.path()));
    QVERIFY(!listFiles(dir.filePath("missing")));
}

void TestArchive::roundTrip_data() {
    QTest::addColumn<Files>("files");
    QTest::newRow("one byte") << Files{{"a", QByteArray(1, '\0')}};
    QTest::newRow("text") << Files{{"Om.dbf", QByteArray("POPESCU ION ").repeated(5000)},
                                   {"Norvix.ini", "[INDEX]\nIDOM=7\n"}};
    // Larger than the buffers, so that streams end and start inside a buffer.
    QTest::newRow("incompressible") << Files{
        {"a.bin", noise(700 * 1024 + 3, 1)}, {"b.bin", noise(300 * 1024 + 1, 2)}, {"c", "c"}};
    // 12 MiB of zeros pack into a very short stream, so a little input gives a lot of output, and
    // the reader has to empty its output buffer many times before it needs more input.
    QTest::newRow("compressible") << Files{{"zero", QByteArray(12 * 1024 * 1024, '\0')},
                                           {"x", "x"}};
    QTest::newRow("romanian names")
        << Files{{QString::fromUtf8("ŞTEFĂNEŞTI.txt"), "1"}, {QString::fromUtf8("îâ"), "2"}};
}

void TestArchive::roundTrip() {
    QFETCH(Files, files);
    QTemporaryDir source;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(source.filePath(it.key()), it.value());
    QTemporaryDir archives;
    const QString archive = archives.filePath("Norvix.nvx");
    const std::optional<QStringList> listed = listFiles(source.path());
    QVERIFY(listed);
    writeArchive(archive, *listed);

    ArchiveReader reader(archive);
    QCOMPARE(reader.fileCount(), files.size());
    QStringList seen;
    while (const std::optional<ArchiveEntry> entry = reader.next()) {
        // A name that is not in files gives size 0 here, which none of the packed files has, so a
        // wrongly decoded name fails too.
        QCOMPARE(entry->size, files.value(entry->name).size());
        // Without a target the entry's data is only run through. This has to happen before the
        // next call of next(), because the following entry begins where the stream ends.
        reader.extract(nullptr);
        seen << entry->name;
    }
    QCOMPARE(seen.size(), files.size());

    QTemporaryDir target;
    extractArchive(archive, target.path());
    QCOMPARE(snapshot(target.path()), files);
}

void TestArchive::damagedArchiveFails_data() {
    QTest::addColumn<QByteArray>("archive");
    const QByteArray good = twoEntries();
    // Offsets in the good archive: FileCount 0, first NameLength 4, name 8, FileSize 13,
    // data 17 (9 bytes, Adler-32 at 22), second entry 26.
    QTest::newRow("empty file") << QByteArray();
    // Two of the four count bytes remain. The next rows cut inside each later field of the first
    // entry in the same way, at 6, 10, 15, 20 and 24.
    QTest::newRow("cut in FileCount") << good.left(2);
    QTest::newRow("cut in NameLength") << good.left(6);
    QTest::newRow("cut in name") << good.left(10);
    QTest::newRow("cut in FileSize") << good.left(15);
    QTest::newRow("cut in data") << good.left(20);
    QTest::newRow("cut in Adler-32") << good.left(24);
    QTest::newRow("cut in last Adler-32") << good.chopped(1);
    // Offset 25 is the last checksum byte of the first stream: the content still unpacks to the
    // right size, and only the comparison of checksums can reject it.
    QTest::newRow("Adler-32 byte changed") << withByte(good, 25, char(good[25] ^ 0x01));
    // Offset 19 is the first byte after the two-byte zlib header. In 0xFF the block type bits are
    // 11, a type that deflate reserves, so the stream is invalid from its first block.
    QTest::newRow("deflate data changed") << withByte(good, 19, char(0xFF));
    // The length is given because a plain literal would end at the NUL and add nothing.
    QTest::newRow("extra bytes after last") << good + QByteArray("\0", 1);
    QTest::newRow("FileCount past the end") << replaced(good, 0, int32(3));
    QTest::newRow("FileCount huge") << replaced(good, 0, int32(0x7FFFFFFF));
    QTest::newRow("FileCount zero") << replaced(good, 0, int32(0));
    QTest::newRow("FileCount negative") << replaced(good, 0, int32(-1));
    QTest::newRow("NameLength past the end") << replaced(good, 4, int32(1000));
    QTest::newRow("NameLength huge") << replaced(good, 4, int32(0x7FFFFFF0));
    QTest::newRow("NameLength zero") << int32(1) + entry("", 1, zlibX);
    QTest::newRow("NameLength negative") << replaced(good, 4, int32(-5));
    QTest::newRow("FileSize zero") << replaced(good, 13, int32(0));
    QTest::newRow("FileSize negative") << replaced(good, 13, int32(-1));
    // The stream unpacks to 7 bytes. A stated size of 6 or, in the next row, 8 must fail although
    // the checksum itself is right.
    QTest::newRow("too many bytes") << int32(1) + entry("Om.dbf", 6, zlibNorvix);
    QTest::newRow("too few bytes") << int32(1) + entry("Om.dbf", 8, zlibNorvix);
    QTest::newRow("name ..") << int32(1) + entry("..", 1, zlibX);
    QTest::newRow("name .") << int32(1) + entry(".", 1, zlibX);
    QTest::newRow("name a/b") << int32(1) + entry("a/b", 1, zlibX);
    QTest::newRow("name a\\b") << int32(1) + entry("a\\b", 1, zlibX);
    QTest::newRow("name c:x") << int32(1) + entry("c:x", 1, zlibX);
    QTest::newRow("name ../Om.dbf") << int32(1) + entry("../Om.dbf", 1, zlibX);
    // The explicit length of 8 keeps the NUL and the x after it; otherwise the name would be a
    // plain Om.dbf.
    QTest::newRow("name with NUL") << int32(1) + entry(QByteArray("Om.dbf\0x", 8), 1, zlibX);
    QTest::newRow("same name twice") << int32(2) + entry("a", 1, zlibX) + entry("a", 1, zlibX);
    // Names that could not both, or not at all, stand in a folder of Windows.
    QTest::newRow("names differing in case")
        << int32(2) + entry("Om.dbf", 1, zlibX) + entry("OM.DBF", 1, zlibX);
    // 0xC3 and 0xE3 are Ă and ă in Windows-1250. Folding only ASCII letters would take these for
    // two different names.
    QTest::newRow("romanian names differing in case")
        << int32(2) + entry("\xC3rii", 1, zlibX) + entry("\xE3rii", 1, zlibX);
    QTest::newRow("device name") << int32(1) + entry("CON", 1, zlibX);
    QTest::newRow("device name with extension") << int32(1) + entry("nul.txt", 1, zlibX);
    QTest::newRow("trailing blank") << int32(1) + entry("Om.dbf ", 1, zlibX);
    QTest::newRow("trailing full stop") << int32(1) + entry("Om.", 1, zlibX);
    QTest::newRow("undefined byte") << int32(1) + entry("a\x81", 1, zlibX);
    // Read as a little-endian count, the first four characters, [IND, give 0x444E495B, more than a
    // billion files.
    QTest::newRow("a text file") << QByteArray("[INDEX]\r\nIDOM=12\r\n");
    // Names a restore could not put in place: the program's own, and one longer than a file
    // system keeps (200 letters ă, 400 bytes there).
    for (const char* reserved :
         {".folosit", ".restaurare", ".restaurare.nou", ".restaurare-noi", ".RESTAURARE-VECHI"})
        QTest::addRow("reserved name %s", reserved) << int32(1) + entry(reserved, 1, zlibX);
    QTest::newRow("name too long for a file system")
        << int32(1) + entry(QByteArray(200, '\xE3'), 1, zlibX);
}

void TestArchive::damagedArchiveFails() {
    QFETCH(QByteArray, archive);
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.nvx");
    writeFile(path, archive);

    // Depending on the row, the error may come from the constructor, from next() or from
    // extract(), so all three stand in one block. The loop runs to the end because extra bytes,
    // for example, come after entries that are sound.
    QVERIFY_THROWS_EXCEPTION(ArchiveError, {
        ArchiveReader reader(path);
        while (reader.next())
            reader.extract(nullptr);
    });

    // The whole restore: the data folder is left as it was and no staging folder stays.
    const QString data = dir.filePath("Data");
    QVERIFY(QDir().mkpath(data + "/sub"));
    // The table has its index flag set and an index file beside it, so a failed restore that
    // cleared the one or removed the other would show in the snapshot.
    writeFile(data + "/Om.dbf", indexedTable());
    writeFile(data + "/Om.mdx", "index");
    writeFile(data + "/Norvix.ini", "[INDEX]\r\nIDOM=12\r\n");
    const Files before = snapshot(data);
    const QString root = dir.filePath("Temp");
    QString failure;
    // Here the error does not reach the caller as an exception: the outcome is Failed and the
    // reason is put in failure.
    QCOMPARE(restoreDataFolder(path, data, root, {}, {}, &failure), RestoreOutcome::Failed);
    QVERIFY(!failure.isEmpty());
    QCOMPARE(snapshot(data), before);
    QCOMPARE(snapshot(root), (Files()));
    // The test never makes Temp itself, so the restore is expected to create it and leave it
    // empty. snapshot lists hidden entries as well, so a leftover whose name starts with a full
    // stop would be seen.
    QCOMPARE(snapshot(dir.path()).keys(), QStringList({"Data/", "Temp/", "damaged.nvx"}));
}

void TestArchive::plainFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("table") << "Om.dbf" << true;
    QTest::newRow("romanian") << QString::fromUtf8("Ţară") << true;
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "c:x" << false;
    QTest::newRow("tab") << "a\tb" << false;
    // Only a whole device name is refused. CONSOLE merely begins with one, and COM10 has two
    // digits where the devices have one.
    QTest::newRow("like a device") << "CONSOLE.txt" << true;
    QTest::newRow("COM10") << "COM10" << true;
    QTest::newRow("leading blank") << " a" << true;
    for (const char* device : {"CON", "prn", "Aux", "NUL", "COM1", "com9", "LPT1", "LPT9"}) {
        QTest::newRow(device) << device << false;
        QTest::addRow("%s.txt", device) << QString::fromLatin1(device) + ".txt" << false;
    }
    // What counts is the part before the first full stop, without blanks at its end: CON for this
    // row, nul for the next.
    QTest::newRow("device with blank and extension") << "CON .txt" << false;
    QTest::newRow("device with two extensions") << "nul.tar.gz" << false;
    QTest::newRow("trailing blank") << "Om.dbf " << false;
    QTest::newRow("trailing full stop") << "Om.dbf." << false;
    for (const char* c : {"<", ">", "\"", "|", "?", "*"})
        QTest::addRow("with %s", c) << "a" + QString::fromLatin1(c) + "b" << false;
    // U+0081 is a control character beyond ASCII, so refusing codes below 32 is not enough.
    QTest::newRow("C1 control") << QString("a") + QChar(0x81) << false;
}

void TestArchive::plainFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(name), plain);
}

void TestArchive::unstorableNameFailsListing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("outside the code page") << QString::fromUtf8("日本");
    // Written as ş and ţ (cedilla), so they would come back under another name.
    QTest::newRow("s comma below") << QString::fromUtf8("Oraș.txt");
    QTest::newRow("T comma below") << QString::fromUtf8("ȚARĂ.txt");
    QTest::newRow("device name") << "aux.ini";
    QTest::newRow("trailing blank") << "Om.dbf ";
    // Needs a file system that tells case apart, so that this file can lie beside Om.dbf instead
    // of overwriting it.
    QTest::newRow("case of another") << "OM.DBF";
}

void TestArchive::unstorableNameFailsListing() {
    // Such a file could not come back under its name, so the save refuses rather than rename it.
    QFETCH(QString, name);
    QTemporaryDir dir;
    writeFile(dir.filePath("Om.dbf"), "data");
    writeFile(dir.filePath(name), "data");
    QVERIFY(!listFiles(dir.path()));
    QTemporaryDir target;
    // The writer gets the paths directly, without listFiles, so it has to check the names itself.
    // Om.dbf comes first and could be packed, yet no archive may remain.
    QVERIFY_THROWS_EXCEPTION(
        ArchiveError,
        writeArchive(target.filePath("Norvix.nvx"), {dir.filePath("Om.dbf"), dir.filePath(name)}));
    QVERIFY(!QFileInfo::exists(target.filePath("Norvix.nvx")));
}

void TestArchive::failedWriteLeavesNoArchive() {
    QTemporaryDir dir;
    writeFile(dir.filePath("a"), QByteArray(1000, 'a'));
    writeFile(dir.filePath("b"), QByteArray(1000, 'b'));
    const std::optional<QStringList> files = listFiles(dir.path());
    QVERIFY(files);
    QTemporaryDir target;
    const QString archive = target.filePath("Norvix.nvx");
    Progress progress;
    // The second file goes away after it was listed, while the first is being packed.
    progress.setPosition = [&](int position) {
        // Relies on position 0 being reported before the second file is opened. If it were not, b
        // would still be there and the expected error would not come.
        if (position == 0)
            QFile::remove(dir.filePath("b"));
    };
    QVERIFY_THROWS_EXCEPTION(ArchiveError, writeArchive(archive, *files, progress));
    // Hidden entries are included, so an unfinished temporary file beside the archive would fail
    // the test as well.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestArchive::replacesExistingArchive() {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "x");
    const QString archive = dir.filePath("out/Norvix.nvx");
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    // The old file has 100 bytes and the new archive 4 + 4 + 5 + 4 + 9 = 26, so old bytes left
    // after the new ones would show in the comparison.
    writeFile(archive, QByteArray(100, 'o'));
    writeArchive(archive, {dir.filePath("a.txt")});
    QCOMPARE(readFile(archive), int32(1) + entry("a.txt", 1, zlibX));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"Norvix.nvx"}));
}

// Starts only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
