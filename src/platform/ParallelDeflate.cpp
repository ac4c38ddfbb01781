#include "ParallelDeflate.h"

#include "Parallel.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace norvix::platform {

namespace {

constexpr size_t windowSize = 32 * 1024;

struct Block {
    std::vector<unsigned char> input; // the dictionary's bytes, then the block's
    size_t dictionary = 0;            // how many of `input` only prime the compressor
    bool last = false;
    std::vector<unsigned char> output; // raw deflate, ending on a byte boundary
    uLong check = 0;                   // Adler-32 or CRC-32 of the block's own bytes
    std::exception_ptr failure;

    size_t own() const { return input.size() - dictionary; }
};

void deflateBlock(Block& block, const DeflateSettings& settings) {
    z_stream stream{};
    // Raw deflate: a container's header and trailer are written once for the whole stream.
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw DeflateError(QStringLiteral("Nu pot porni compresia."));
    struct End {
        z_stream* stream;
        ~End() { deflateEnd(stream); }
    } end{&stream};
    if (block.dictionary > 0 &&
        deflateSetDictionary(&stream, block.input.data(), uInt(block.dictionary)) != Z_OK)
        throw DeflateError(QStringLiteral("Eroare de compresie."));
    const size_t own = block.own();
    const unsigned char* bytes = block.input.data() + block.dictionary;
    block.check = settings.container == DeflateContainer::Zlib
                      ? adler32(adler32(0, nullptr, 0), bytes, uInt(own))
                      : crc32(crc32(0, nullptr, 0), bytes, uInt(own));
    // A sync flush ends the block on a byte boundary without marking it the last; the bound
    // leaves room for that flush's empty stored block.
    block.output.resize(deflateBound(&stream, uLong(own)) + 16);
    stream.next_in = const_cast<unsigned char*>(bytes);
    stream.avail_in = uInt(own);
    stream.next_out = block.output.data();
    stream.avail_out = uInt(block.output.size());
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            throw DeflateError(QStringLiteral("Eroare de compresie."));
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

// The two bytes of RFC 1950 for a 32 KiB window at `level`.
void zlibHeader(int level, unsigned char header[2]) {
    const unsigned levelBits = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    header[0] = 0x78;
    unsigned flags = levelBits << 6;
    flags += 31 - (header[0] * 256u + flags) % 31;
    header[1] = static_cast<unsigned char>(flags);
}

} // namespace

// The calling thread fills the blocks and writes them out in order as they are done; the
// workers deflate whichever block waits first. At most two blocks per worker are filled and
// not yet written. A full block is handed on only when more input comes, so that finish()
// can make it the last.
struct ParallelDeflater::State {
    Sink sink;
    DeflateSettings settings;
    std::function<void()> between;
    int workers = 1;
    qint64 inFlight = 2;
    qint64 betweenEvery = 1;

    std::vector<Block> ring;
    std::vector<char> done;
    std::mutex mutex;
    std::condition_variable readyToDeflate;
    std::condition_variable deflated;
    qint64 queued = 0; // blocks filled and handed to the workers
    qint64 taken = 0;  // blocks a worker has started
    bool stopping = false;
    // Started one by one as blocks are handed on, up to `workers`; declared after what they use,
    // so that they have ended before it goes.
    parallel::Workers pool{[this](size_t) {
        work();
    }};

    bool filling = false;            // ring[queued % inFlight] takes the input
    std::vector<unsigned char> tail; // the last bytes filled, the next block's dictionary
    qint64 written = 0;              // blocks handed to the sink
    qint64 inputSize = 0;
    uLong check = 0;
    bool finished = false;

    Block& slot(qint64 index) { return ring[size_t(index % inFlight)]; }

    void work() {
        for (;;) {
            qint64 index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                readyToDeflate.wait(lock, [&] { return stopping || taken < queued; });
                if (taken >= queued)
                    return;
                index = taken++;
            }
            Block& block = slot(index);
            try {
                deflateBlock(block, settings);
            } catch (...) {
                block.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[size_t(index % inFlight)] = 1;
            }
            deflated.notify_all();
        }
    }

    void startBlock() {
        while (queued - written >= inFlight)
            writeNext();
        Block& block = slot(queued);
        block.dictionary = tail.size();
        block.input.reserve(tail.size() + size_t(deflateBlockSize));
        block.input.assign(tail.begin(), tail.end());
        block.last = false;
        block.failure = nullptr;
        filling = true;
    }

    void handOn(bool last) {
        Block& block = slot(queued);
        block.last = last;
        const size_t keep = std::min(windowSize, block.input.size());
        tail.assign(block.input.end() - std::ptrdiff_t(keep), block.input.end());
        {
            std::lock_guard<std::mutex> lock(mutex);
            done[size_t(queued % inFlight)] = 0;
            ++queued;
        }
        filling = false;
        if (int(pool.size()) < workers)
            pool.add();
        readyToDeflate.notify_one();
        // What is already done goes out now, so that the sink keeps pace.
        while (written < queued && isDone(written))
            writeNext();
    }

    bool isDone(qint64 index) {
        std::lock_guard<std::mutex> lock(mutex);
        return done[size_t(index % inFlight)] != 0;
    }

    void writeNext() {
        Block& block = slot(written);
        {
            std::unique_lock<std::mutex> lock(mutex);
            deflated.wait(lock, [&] { return done[size_t(written % inFlight)] != 0; });
        }
        if (block.failure)
            std::rethrow_exception(block.failure);
        sink(reinterpret_cast<const char*>(block.output.data()), qint64(block.output.size()));
        const auto own = z_off_t(block.own());
        check = settings.container == DeflateContainer::Zlib
                    ? adler32_combine(check, block.check, own)
                    : crc32_combine(check, block.check, own);
        ++written;
        if (between && written % betweenEvery == 0)
            between();
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The workers finish what they hold; the blocks not yet taken are left.
            queued = taken;
            stopping = true;
        }
        readyToDeflate.notify_all();
        pool.wait();
    }
};

ParallelDeflater::ParallelDeflater(Sink sink, DeflateSettings settings,
                                   std::function<void()> between)
    : d(std::make_unique<State>()) {
    d->sink = std::move(sink);
    d->settings = settings;
    d->between = std::move(between);
    d->workers = settings.threads > 0 ? settings.threads : int(parallel::usableCores());
    d->inFlight = qint64(d->workers) * 2;
    d->betweenEvery = std::max<qint64>(1, 8 * 1024 * 1024 / deflateBlockSize);
    d->ring.resize(size_t(d->inFlight));
    d->done.assign(size_t(d->inFlight), 0);
    if (settings.container == DeflateContainer::Zlib) {
        d->check = adler32(0, nullptr, 0);
        unsigned char header[2];
        zlibHeader(settings.level, header);
        d->sink(reinterpret_cast<const char*>(header), 2);
    } else {
        d->check = ::crc32(0, nullptr, 0);
    }
}

ParallelDeflater::~ParallelDeflater() {
    d->stop();
}

void ParallelDeflater::write(const char* bytes, qint64 length) {
    while (length > 0) {
        if (!d->filling)
            d->startBlock();
        Block& block = d->slot(d->queued);
        const qint64 own = qint64(block.own());
        if (own == deflateBlockSize) {
            d->handOn(false);
            continue;
        }
        const qint64 take = std::min(deflateBlockSize - own, length);
        const size_t at = block.input.size();
        block.input.resize(at + size_t(take));
        std::memcpy(block.input.data() + at, bytes, size_t(take));
        bytes += take;
        length -= take;
        d->inputSize += take;
    }
}

void ParallelDeflater::finish() {
    if (!d->filling)
        d->startBlock(); // an empty input is one empty last block
    d->handOn(true);
    while (d->written < d->queued)
        d->writeNext();
    d->stop();
    d->pool.join();
    if (d->settings.container == DeflateContainer::Zlib) {
        unsigned char trailer[4];
        putBigEndian32(trailer, d->check);
        d->sink(reinterpret_cast<const char*>(trailer), 4);
    }
    d->finished = true;
    if (d->between)
        d->between();
}

qint64 ParallelDeflater::inputSize() const {
    return d->inputSize;
}

quint32 ParallelDeflater::crc32() const {
    return quint32(d->check);
}

void deflateParallel(qint64 size, const DeflateIo& io, int threads) {
    ParallelDeflater deflater(io.write, {9, DeflateContainer::Zlib, threads}, io.between);
    std::vector<char> block(size_t(std::min(size, deflateBlockSize)));
    for (qint64 at = 0; at < size;) {
        const qint64 length = std::min(deflateBlockSize, size - at);
        io.read(block.data(), length);
        deflater.write(block.data(), length);
        at += length;
    }
    deflater.finish();
}

} // namespace norvix::platform
