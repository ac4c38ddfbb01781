#include "backup/core/ParallelDeflate.h"

#include "backup/core/Archive.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace norvix::backup {

namespace {

constexpr qint64 windowSize = 32 * 1024;

struct Block {
    std::vector<unsigned char> input; // the dictionary's bytes, then the block's
    size_t dictionary = 0;            // how many of `input` only prime the compressor
    bool last = false;
    std::vector<unsigned char> output; // raw deflate, ending on a byte boundary
    uLong adler = 1;                   // of the block's own bytes
    std::exception_ptr failure;
};

void deflateBlock(Block& block) {
    z_stream stream{};
    // Raw deflate: the zlib header and trailer are written once for the whole stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ArchiveError(QStringLiteral("Nu pot porni compresia."));
    struct End {
        z_stream* stream;
        ~End() { deflateEnd(stream); }
    } end{&stream};
    if (block.dictionary > 0 &&
        deflateSetDictionary(&stream, block.input.data(), uInt(block.dictionary)) != Z_OK)
        throw ArchiveError(QStringLiteral("Eroare de compresie."));
    const size_t own = block.input.size() - block.dictionary;
    block.adler = adler32(1, block.input.data() + block.dictionary, uInt(own));
    // A sync flush ends the block on a byte boundary without marking it the last; the bound
    // leaves room for that flush's empty stored block.
    block.output.resize(deflateBound(&stream, uLong(own)) + 16);
    stream.next_in = block.input.data() + block.dictionary;
    stream.avail_in = uInt(own);
    stream.next_out = block.output.data();
    stream.avail_out = uInt(block.output.size());
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            throw ArchiveError(QStringLiteral("Eroare de compresie."));
        if (stream.avail_out > 0 && stream.avail_in == 0 && (result == Z_STREAM_END || !block.last))
            break;
        // Out of room: the bound was short; grow and go on.
        const size_t used = block.output.size() - stream.avail_out;
        block.output.resize(block.output.size() * 2);
        stream.next_out = block.output.data() + used;
        stream.avail_out = uInt(block.output.size() - used);
    }
    block.output.resize(block.output.size() - stream.avail_out);
}

void putBigEndian32(unsigned char* to, uLong value) {
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<unsigned char>((value >> (24 - 8 * i)) & 0xFF);
}

} // namespace

// The calling thread reads the blocks ahead and writes them out in order as they are done;
// the workers deflate whichever block waits first. At most a few blocks per worker are read
// and not yet written.
void deflateParallel(qint64 size, const DeflateIo& io, int threads) {
    const int workers =
        threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    const qint64 blocks = std::max<qint64>(1, (size + deflateBlockSize - 1) / deflateBlockSize);
    const qint64 inFlight = std::min<qint64>(blocks, qint64(workers) * 2);
    const qint64 betweenEvery = std::max<qint64>(1, 8 * 1024 * 1024 / deflateBlockSize);

    // 78 DA: deflate, 32 KiB window, level 9, no preset dictionary.
    const unsigned char header[2] = {0x78, 0xDA};
    io.write(reinterpret_cast<const char*>(header), 2);

    std::vector<Block> ring(static_cast<size_t>(inFlight));
    std::vector<char> done(static_cast<size_t>(inFlight), 0);
    std::mutex mutex;
    std::condition_variable readyToDeflate;
    std::condition_variable deflated;
    qint64 queued = 0; // blocks read and handed to the workers
    qint64 taken = 0;  // blocks a worker has started
    bool stopping = false;

    auto work = [&] {
        for (;;) {
            qint64 index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                readyToDeflate.wait(lock, [&] { return stopping || taken < queued; });
                if (taken >= queued)
                    return;
                index = taken++;
            }
            Block& block = ring[size_t(index % inFlight)];
            try {
                deflateBlock(block);
            } catch (...) {
                block.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[size_t(index % inFlight)] = 1;
            }
            deflated.notify_all();
        }
    };
    std::vector<std::thread> pool;
    const int poolSize = int(std::min<qint64>(workers, blocks));
    for (int t = 0; t < poolSize; ++t)
        pool.emplace_back(work);
    auto stop = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        readyToDeflate.notify_all();
        for (std::thread& thread : pool)
            thread.join();
        pool.clear();
    };

    try {
        std::vector<unsigned char> tail; // the last bytes read, for the next block's dictionary
        uLong adler = 1;
        qint64 read = 0;
        qint64 readBytes = 0;
        for (qint64 written = 0; written < blocks; ++written) {
            // Read ahead as far as the ring allows.
            for (; read < blocks && read - written < inFlight; ++read) {
                Block& block = ring[size_t(read % inFlight)];
                const qint64 length = std::min(deflateBlockSize, size - readBytes);
                block.dictionary = tail.size();
                block.input.resize(tail.size() + size_t(length));
                std::copy(tail.begin(), tail.end(), block.input.begin());
                if (length > 0)
                    io.read(reinterpret_cast<char*>(block.input.data() + block.dictionary), length);
                readBytes += length;
                block.last = read + 1 == blocks;
                block.failure = nullptr;
                const size_t keep =
                    size_t(std::min<qint64>(windowSize, qint64(block.input.size())));
                tail.assign(block.input.end() - qint64(keep), block.input.end());
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    done[size_t(read % inFlight)] = 0;
                    ++queued;
                }
                readyToDeflate.notify_one();
            }
            Block& block = ring[size_t(written % inFlight)];
            {
                std::unique_lock<std::mutex> lock(mutex);
                deflated.wait(lock, [&] { return done[size_t(written % inFlight)] != 0; });
            }
            if (block.failure)
                std::rethrow_exception(block.failure);
            io.write(reinterpret_cast<const char*>(block.output.data()),
                     qint64(block.output.size()));
            adler =
                adler32_combine(adler, block.adler, z_off_t(block.input.size() - block.dictionary));
            if (io.between && (written + 1) % betweenEvery == 0)
                io.between();
        }
        stop();
        unsigned char trailer[4];
        putBigEndian32(trailer, adler);
        io.write(reinterpret_cast<const char*>(trailer), 4);
        if (io.between)
            io.between();
    } catch (...) {
        // The workers finish what they hold; the blocks not yet taken are left.
        {
            std::lock_guard<std::mutex> lock(mutex);
            queued = taken;
        }
        stop();
        throw;
    }
}

} // namespace norvix::backup
