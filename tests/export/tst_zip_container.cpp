/*
 * Builds zip containers with the writer under test and has independent programs read them, then
 * feeds damaged bytes to the reader. Python's zipfile makes a small source container, whose
 * entries the reader parses and the writer copies next to entries streamed in as deflated or
 * stored data. FileWriter joins the writer to a QFile through one callback that appends and one
 * that patches earlier bytes. The results go back through Python, unzip and the reader, so python3
 * and unzip must be on the path. Each test works in its own temporary folder, and no state passes
 * between tests.
 */
#include "export/core/ZipContainer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace zip = norvix::exporting::zip;

namespace {

// The exit code starts at -1, so a run that did not end normally is told from success by the same
// check as a failing program.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run result;
    // waitForFinished() is false both after 60 seconds and when the program could not be started;
    // either way the caller gets -1 and no output.
    if (!process.waitForFinished(60000))
        return result;
    // After a crash the exit code of QProcess means nothing, so it is replaced by -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Run python(const char* script, const QStringList& arguments) {
    return run(QStringLiteral("python3"),
               QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + arguments);
}

// A container that another program made: a deflated entry and a stored one.
QByteArray othersContainer(const QString& path) {
    // The deflated entry holds 900 ASCII bytes and one letter of two UTF-8 bytes, 902 in all. That
    // letter is escaped twice, so Python and not C++ resolves it and the script itself stays plain
    // ASCII for fromLatin1().
    const Run made = python("import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                            "    z.writestr('a/deflated.xml', '<x>' * 300 + '\\u015f',\n"
                            "               compress_type=zipfile.ZIP_DEFLATED)\n"
                            "    z.writestr('stored.txt', b'plain', "
                            "compress_type=zipfile.ZIP_STORED)\n",
                            {path});
    if (made.exitCode != 0)
        qWarning("%s", made.err.constData());
    // A file that cannot be opened gives an empty array, so the only trace of the cause is the
    // warning above.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray rawDeflate(const QByteArray& input) {
    z_stream z{};
    // Negative window bits make zlib write bare deflate, without its own header and checksum,
    // which is the form a zip entry holds.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() is the worst-case size, so the single deflate() call with Z_FINISH has room
    // to complete the stream; the spare bytes are cut off afterwards.
    QByteArray out(qsizetype(deflateBound(&z, uLong(input.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    z.avail_in = uInt(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// The inner crc32() call with a null buffer returns zlib's starting value, so empty input gives 0.
quint32 crcOf(const QByteArray& bytes) {
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                         uInt(bytes.size())));
}

// A container written through the writer into `file`; `skip` leaves bytes as a hole.
struct FileWriter {
    // Held by reference: the file must be open and must outlive this object.
    QFile& file;
    bool skip = false;
    // Both callbacks capture `this`, so the object has to stay where it was built; a copy would
    // still work on the first one's file and `skip`. A failing check inside a callback marks the
    // test as failed but returns from the callback alone.
    zip::Writer writer{[this](const char* bytes, qint64 length) {
                           if (skip)
                               QVERIFY(file.seek(file.pos() + length));
                           else
                               QCOMPARE(file.write(bytes, length), length);
                       },
                       [this](qint64 position, const char* bytes, qint64 length) {
                           // The append callback writes at the file's current position, so a patch
                           // has to put that position back or the next append would overwrite data
                           // after the patch.
                           const qint64 end = file.pos();
                           QVERIFY(file.seek(position));
                           QCOMPARE(file.write(bytes, length), length);
                           QVERIFY(file.seek(end));
                       }};
};

} // namespace

class TestZipContainer : public QObject {
    Q_OBJECT

private slots:
    // Entries copied from another program's container and entries streamed in, read back by
    // Python's zipfile, by Info-ZIP's unzip and by the reader here, each whole and in order.
    void writtenContainerReadsEverywhere() {
        QTemporaryDir folder;
        const QByteArray others = othersContainer(folder.filePath(QStringLiteral("others.zip")));
        const std::vector<zip::Entry> copied = zip::readEntries(others);
        QCOMPARE(copied.size(), size_t(2));
        QCOMPARE(copied[0].name, QByteArray("a/deflated.xml"));
        QCOMPARE(zip::entryData(copied[0]),
                 QString(QStringLiteral("<x>").repeated(300) + QChar(0x015F)).toUtf8());
        QCOMPARE(zip::entryData(copied[1]), QByteArray("plain"));

        // Each row is 18 bytes in UTF-8, as Ş takes two, so the sheet is 90000 bytes while its
        // character count is lower; sizes below are in bytes.
        const QByteArray sheet = QByteArray("<row>ŞIRNEA</row>").repeated(5000);
        const QByteArray deflated = rawDeflate(sheet);
        const QString path = folder.filePath(QStringLiteral("written.zip"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::NewOnly));
            FileWriter out{file};
            out.writer.copy(copied[0]);
            out.writer.beginEntry("xl/worksheets/sheet1.xml");
            // The deflated stream is split at byte 100, so one entry's data arrives over two
            // calls.
            out.writer.writeData(deflated.constData(), 100);
            out.writer.writeData(deflated.constData() + 100, deflated.size() - 100);
            // The CRC and size are those of the sheet before deflating; the writer is handed only
            // deflated bytes here.
            out.writer.endEntry(crcOf(sheet), quint64(sheet.size()));
            // An entry with no writeData() call at all must still come out as a valid entry of
            // size 0.
            out.writer.beginEntry("empty.txt", zip::stored);
            out.writer.endEntry(crcOf({}), 0);
            out.writer.copy(copied[1]);
            out.writer.finish();
            // The position the writer counts must agree with the bytes that really reached the
            // file.
            QCOMPARE(out.writer.position(), file.size());
        }

        // testzip() reads every entry and returns the first bad name, or None. A failed assert
        // ends Python with a nonzero exit code and leaves its message on the error output.
        const Run read = python("import sys, zipfile, hashlib\n"
                                "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                "    assert z.testzip() is None\n"
                                "    for i in z.infolist():\n"
                                "        print(i.filename, i.file_size,\n"
                                "              hashlib.sha1(z.read(i)).hexdigest())\n",
                                {path});
        QVERIFY2(read.exitCode == 0, read.err.constData());
        // Builds the line the script prints for an entry: name, size in bytes and SHA-1 in hex, so
        // "plain" gives "stored.txt 5 " and its hash.
        const auto line = [](const QByteArray& name, const QByteArray& data) {
            return name + ' ' + QByteArray::number(data.size()) + ' ' +
                   QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex() + '\n';
        };
        QCOMPARE(read.out, line("a/deflated.xml", zip::entryData(copied[0])) +
                               line("xl/worksheets/sheet1.xml", sheet) + line("empty.txt", {}) +
                               line("stored.txt", "plain"));

        // The -t option tests the entries without unpacking them, and unzip exits with 0 only when
        // it found nothing to report.
        const Run tested = run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
        QVERIFY2(tested.exitCode == 0, (tested.out + tested.err).constData());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::vector<zip::Entry> back = zip::readEntries(file.readAll());
        QCOMPARE(back.size(), size_t(4));
        QCOMPARE(back[1].name, QByteArray("xl/worksheets/sheet1.xml"));
        QCOMPARE(zip::entryData(back[1]), sheet);
        QCOMPARE(zip::entryData(back[2]), QByteArray());
        // Copying must leave this part of the entry equal to its source, although the entry now
        // stands behind three others instead of one.
        QCOMPARE(back[3].local, copied[1].local);
    }

    // An entry past 4 GiB, and an entry and a directory that start past 4 GiB, take zip64
    // records that Python's zipfile reads. The big entry is a hole in a sparse file.
    void zip64PastFourGiB() {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("large.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::NewOnly));
        {
            // Only where holes cost no disk.
            QVERIFY(file.seek(64 << 20));
            QCOMPARE(file.write("x", 1), qint64(1));
            // The byte may still sit in QFile's buffer; stat() asks the system, which knows only
            // what was flushed.
            file.flush();
            struct stat status {};
            // st_blocks counts units of 512 bytes. The file is 64 MiB and one byte long, so more
            // than 1 MiB really allotted means the gap was filled, and the test would then need
            // over 4 GiB of disk.
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
            if (qint64(status.st_blocks) * 512 > (1 << 20))
                QSKIP("this file system keeps no holes");
            // The probe is removed and the position reset, so that the container starts at offset
            // 0.
            QVERIFY(file.resize(0));
            QVERIFY(file.seek(0));
        }
        const QByteArray others = othersContainer(folder.filePath(QStringLiteral("others.zip")));
        const std::vector<zip::Entry> copied = zip::readEntries(others);

        constexpr qint64 mebibyte = 1 << 20;
        // That is 4294979641 bytes, past the 4294967295 that a 32-bit size field can hold.
        constexpr qint64 big = (qint64(4) << 30) + 12345;
        const QByteArray zeros(mebibyte, '\0');
        // The CRC-32 of `big` zero bytes, doubled up from that of a mebibyte.
        uLong crc = 0;
        // The loop joins 4096 whole mebibytes and stops with 12345 bytes left, which the line
        // after it adds. crc32_combine() needs only the two CRCs and the second length, so the
        // zeros are not read 4096 times.
        qint64 counted = 0;
        const uLong crcMebibyte = crcOf(zeros);
        for (; counted + mebibyte <= big; counted += mebibyte)
            crc = crc32_combine(crc, crcMebibyte, mebibyte);
        crc = crc32_combine(crc, crcOf(zeros.left(qsizetype(big - counted))), big - counted);

        {
            FileWriter out{file};
            out.writer.beginEntry("big.bin", zip::stored);
            // Skipping is on for the entry's data alone; whatever the writer sends before and
            // after it must be real bytes in the file.
            out.skip = true;
            for (qint64 at = 0; at < big; at += mebibyte)
                out.writer.writeData(zeros.constData(), std::min(mebibyte, big - at));
            out.skip = false;
            out.writer.endEntry(quint32(crc), quint64(big));
            out.writer.copy(copied[1]);
            out.writer.finish();
        }
        // Closing flushes the last bytes, which Python needs since it opens the file by its path.
        file.close();

        // Only stored.txt is read in full; for the big entry the script prints what the directory
        // says, without going through its 4 GiB.
        const Run read = python("import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                "    for i in z.infolist():\n"
                                "        print(i.filename, i.file_size, i.compress_size,\n"
                                "              i.header_offset, i.CRC)\n"
                                "    print(z.read('stored.txt').decode())\n",
                                {path});
        QVERIFY2(read.exitCode == 0, read.err.constData());
        // The second entry starts after a local header of 30 fixed bytes, 7 for the name "big.bin"
        // and 20 of zip64 extra field (4 of heading, two sizes of 8), then the data: 4294979698.
        QCOMPARE(read.out, QByteArray("big.bin ") + QByteArray::number(big) + ' ' +
                               QByteArray::number(big) + " 0 " + QByteArray::number(quint64(crc)) +
                               "\nstored.txt 5 5 " + QByteArray::number(30 + 7 + 20 + big) + ' ' +
                               QByteArray::number(copied[1].crc) + "\nplain\n");
#else
        QSKIP("sparse files are checked on Unix only");
#endif
    }

    // Bytes that are no whole container are refused with a reason, never read past their end.
    void damagedContainerRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no container") << QStringLiteral("no container");
        QTest::newRow("end cut off") << QStringLiteral("end cut off");
        QTest::newRow("local header overwritten") << QStringLiteral("local header overwritten");
        QTest::newRow("stored data changed") << QStringLiteral("stored data changed");
        QTest::newRow("deflated data changed") << QStringLiteral("deflated data changed");
    }

    void damagedContainerRefused() {
        QFETCH(QString, damage);
        QTemporaryDir folder;
        QByteArray bytes = othersContainer(folder.filePath(QStringLiteral("others.zip")));
        const std::vector<zip::Entry> good = zip::readEntries(bytes);
        QCOMPARE(good.size(), size_t(2));
        // The directory is whole when only the data is damaged.
        const bool readable = damage.endsWith(QLatin1String("data changed"));
        if (damage == QLatin1String("no container")) {
            // It begins with the two letters of a zip signature but holds no directory.
            bytes = "PK no container at all";
        } else if (damage == QLatin1String("end cut off")) {
            // The closing record of a container without a comment is 22 bytes, so 12 of them are
            // left.
            bytes.chop(10);
        } else if (damage == QLatin1String("local header overwritten")) {
            // This breaks the signature of the first local header while the directory stays whole,
            // so readEntries() itself must look at local headers to refuse it.
            bytes[0] = 'X';
        } else if (damage == QLatin1String("stored data changed")) {
            // The length stays the same and stored data has no structure of its own, so the
            // checksum alone can show the change.
            bytes[bytes.indexOf("plain")] = 'P';
        } else {
            // The first entry's local header stands at the start.
            bytes[qsizetype(good[0].dataOffset) + 3] ^= 0x55;
        }
        try {
            const std::vector<zip::Entry> entries = zip::readEntries(bytes);
            // Reached only when readEntries() returned, which is right just for the two cases with
            // damaged data; for them entryData() has to throw below.
            QVERIFY2(readable, "a damaged directory was read");
            for (const zip::Entry& entry : entries)
                zip::entryData(entry);
            QFAIL("damaged data was read");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("deteriorata")),
                     error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestZipContainer)
#include "tst_zip_container.moc"
