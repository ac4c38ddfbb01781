/*
 * Checks that input deflated block by block on several threads comes out as one ordinary stream,
 * which plain zlib can inflate. The one-call form pulls input through a read callback and writes a
 * zlib stream; the ParallelDeflater form is pushed pieces and here writes bare deflate. Generated
 * text with a fixed seed is compressed, inflated again and compared, so each run sees the same
 * bytes. Further tests hold the size against a single zlib stream, the output across thread counts
 * and the behaviour when the sink throws.
 */
#include "platform/ParallelDeflate.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

#include <stdexcept>

using norvix::platform::deflateBlockSize;

namespace {

// Text-like bytes that compress as a table does, with some noise so that blocks differ.
QByteArray sample(qint64 size, quint32 seed) {
    QByteArray bytes;
    bytes.reserve(size);
    QRandomGenerator random(seed);
    static const char* const words[] = {"POPESCU ", "ION ",      "VALEA MARE ", "19800101",
                                        "STR. ",    "NR. 12   ", "NU ",         "      "};
    // Words may run past the wanted size, so the result is cut to it afterwards. About one append
    // in eight is a random byte, which keeps the text from repeating too evenly.
    while (bytes.size() < size) {
        if (random.bounded(8) == 0)
            bytes.append(char(random.bounded(256)));
        else
            bytes.append(words[random.bounded(8)]);
    }
    bytes.truncate(size);
    return bytes;
}

QByteArray deflated(const QByteArray& input, int threads) {
    QByteArray out;
    qint64 at = 0;
    norvix::platform::DeflateIo io;
    // Input is handed out strictly in order, with `at` counting what was taken. A request for 0
    // bytes is allowed and copies nothing.
    io.read = [&](char* into, qint64 length) {
        QVERIFY(at + length <= input.size());
        if (length > 0)
            memcpy(into, input.constData() + at, size_t(length));
        at += length;
    };
    io.write = [&](const char* bytes, qint64 length) {
        out.append(bytes, length);
    };
    // Counts the calls of `between`, which must come at least once even for empty input.
    int rounds = 0;
    io.between = [&] {
        ++rounds;
    };
    norvix::platform::deflateParallel(input.size(), io, threads);
    // A failing QCOMPARE returns without a value, which a function returning QByteArray cannot do,
    // so the check stands in a lambda of its own.
    [&] {
        QCOMPARE(at, qint64(input.size()));
    }();
    [&] {
        QVERIFY(rounds >= 1);
    }();
    return out;
}

// Inflated by plain zlib as one stream, which must end exactly at the last byte.
QByteArray inflated(const QByteArray& stream, qint64 size, bool& whole) {
    // One byte more than expected, so that a stream that inflates to too much shows up as a longer
    // result.
    QByteArray out(size + 1, '\0');
    z_stream z{};
    whole = false;
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    // Z_STREAM_END comes only after zlib has matched the checksum at the end, and no input left
    // means that nothing follows the stream.
    whole = result == Z_STREAM_END && z.avail_in == 0;
    out.truncate(qsizetype(z.total_out));
    inflateEnd(&z);
    return out;
}

} // namespace

class TestParallelDeflate : public QObject {
    Q_OBJECT

private slots:
    void inflatesAsOneStream_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("threads");
        QTest::newRow("empty") << qint64(0) << 4;
        QTest::newRow("one byte") << qint64(1) << 4;
        QTest::newRow("one block") << deflateBlockSize << 4;
        QTest::newRow("one block and a byte") << deflateBlockSize + 1 << 4;
        // The sizes sit around block edges: here 21 full blocks and a short one for 3 threads,
        // below a last block that lacks one byte.
        QTest::newRow("many blocks, the ring reused") << 21 * deflateBlockSize + 12345 << 3;
        QTest::newRow("many blocks, one thread") << 5 * deflateBlockSize - 1 << 1;
    }

    void inflatesAsOneStream() {
        QFETCH(qint64, size);
        QFETCH(int, threads);
        const QByteArray input = sample(size, quint32(size));
        const QByteArray stream = deflated(input, threads);
        // A zlib stream has 2 bytes of header and 4 of Adler-32 checksum, even around empty data.
        QVERIFY(stream.size() >= 6);
        // The header zlib writes for a 32 KiB window and its highest compression levels.
        QCOMPARE(stream.left(2), QByteArray::fromHex("78da"));
        bool whole = false;
        QCOMPARE(inflated(stream, size, whole), input);
        QVERIFY(whole);
    }

    // The blocks cost little against one stream: each starts with the window of the one before.
    void sizeCloseToOneStream() {
        const QByteArray input = sample(12 * deflateBlockSize, 7);
        const QByteArray stream = deflated(input, 4);
        // Goes in as the room available and comes back from compress2() as the length really
        // written, which the comparison below uses.
        uLongf single = compressBound(uLong(input.size()));
        QByteArray one(qsizetype(single), '\0');
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(one.data()), &single,
                           reinterpret_cast<const Bytef*>(input.constData()), uLong(input.size()),
                           9),
                 Z_OK);
        // At most one percent larger than a single stream at level 9.
        QVERIFY2(double(stream.size()) <= 1.01 * double(single),
                 qPrintable(QStringLiteral("%1 against %2").arg(stream.size()).arg(single)));
    }

    // A zip entry's form: bare deflate in the fastest level, handed in as pieces of any size,
    // with the CRC-32 and the size of the whole input.
    void rawStreamInPieces_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("piece");
        QTest::newRow("empty") << qint64(0) << qint64(7);
        QTest::newRow("one block, small pieces") << deflateBlockSize << qint64(4093);
        // Each piece is 3 bytes longer than a block, so the edges of pieces drift away from the
        // edges of blocks and a write has to be split.
        QTest::newRow("many blocks, pieces across blocks")
            << 9 * deflateBlockSize + 7 << deflateBlockSize + 3;
        QTest::newRow("many blocks, one piece") << 6 * deflateBlockSize - 5 << 6 * deflateBlockSize;
    }

    void rawStreamInPieces() {
        QFETCH(qint64, size);
        QFETCH(qint64, piece);
        const QByteArray input = sample(size, quint32(size + 1));
        QByteArray stream;
        norvix::platform::ParallelDeflater deflater(
            [&](const char* bytes, qint64 length) { stream.append(bytes, length); },
            {1, norvix::platform::DeflateContainer::Raw, 3});
        // For empty input the loop does not run, and finish() alone must produce a valid stream.
        for (qint64 at = 0; at < size; at += piece)
            deflater.write(input.constData() + at, std::min(piece, size - at));
        deflater.finish();
        QCOMPARE(deflater.inputSize(), size);
        // The reference is one pass of zlib over the whole input, so the deflater's CRC must not
        // depend on how the pieces were cut.
        QCOMPARE(uLong(deflater.crc32()),
                 crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.constData()),
                       uInt(input.size())));

        QByteArray out(size + 1, '\0');
        z_stream z{};
        // Negative window bits expect bare deflate; a zlib header in the stream would make
        // inflating fail.
        QCOMPARE(inflateInit2(&z, -15), Z_OK);
        z.next_in = reinterpret_cast<Bytef*>(stream.data());
        z.avail_in = uInt(stream.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int result = inflate(&z, Z_FINISH);
        // The results are kept and zlib's state released before the checks, as a failing QCOMPARE
        // leaves the test at once.
        const qint64 produced = qint64(z.total_out);
        const uInt left = z.avail_in;
        inflateEnd(&z);
        QCOMPARE(result, Z_STREAM_END); // the last block is marked so
        QCOMPARE(left, uInt(0));
        out.truncate(produced);
        QCOMPARE(out, input);
    }

    // A sink that fails ends the stream at once: its error comes out of write(), and the
    // workers still holding blocks are ended with the deflater.
    void failingSinkEndsTheStream() {
        // Forty blocks leave plenty of input to come when the third call of the sink fails.
        const QByteArray input = sample(40 * deflateBlockSize, 11);
        int calls = 0;
        bool failed = false;
        {
            // The inner scope destroys the deflater before the checks, so they also cover what its
            // destructor does.
            norvix::platform::ParallelDeflater deflater(
                [&](const char*, qint64) {
                    if (++calls == 3)
                        throw std::runtime_error("disk full");
                },
                {1, norvix::platform::DeflateContainer::Raw, 4});
            try {
                for (qint64 at = 0; at < input.size(); at += 10000)
                    deflater.write(input.constData() + at,
                                   std::min<qint64>(10000, input.size() - at));
                deflater.finish();
            } catch (const std::runtime_error&) {
                failed = true;
            }
        }
        QVERIFY(failed);
        // Still three: neither the rest of the input nor the destructor may call a sink that has
        // thrown.
        QCOMPARE(calls, 3);
    }

    // The same bytes whatever the number of threads.
    void sameStreamOnAnyThreads() {
        // Seven blocks and 99 bytes, so with five threads some take more than one block and the
        // last block is short.
        const QByteArray input = sample(7 * deflateBlockSize + 99, 3);
        QCOMPARE(deflated(input, 1), deflated(input, 5));
    }
};

QTEST_GUILESS_MAIN(TestParallelDeflate)
#include "tst_parallel_deflate.moc"
