#pragma once

#include "platform/ClerkError.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// One deflate stream deflated on several threads: the input is cut into blocks, each block
// deflated on its own with the last 32 KiB of the block before as its dictionary and ended on
// a byte boundary, and the blocks joined in order, with one checksum combined from theirs. Any
// zlib inflates the result as a single stream. A few blocks per thread are in memory at a time.
namespace norvix::platform {

// zlib refusing to compress; a failure of the input or of the output is the caller's own and
// goes through as it is.
class DeflateError : public platform::ClerkError {
public:
    using ClerkError::ClerkError;
};

// The block size the input is cut into.
constexpr qint64 deflateBlockSize = 256 * 1024;

enum class DeflateContainer {
    Zlib, // behind a zlib header, ending with the Adler-32 of the input (RFC 1950)
    Raw,  // bare deflate, as a zip entry holds it; its CRC-32 is kept for the entry's header
};

struct DeflateSettings {
    int level = 9; // zlib's levels, 1 fastest to 9 smallest
    DeflateContainer container = DeflateContainer::Zlib;
    int threads = 0; // 0: the cores the process may run on
};

// The input is handed in as it comes, in pieces of any size; the stream goes to `sink` in
// order on the calling thread, from write() and finish().
class ParallelDeflater {
public:
    using Sink = std::function<void(const char* bytes, qint64 length)>;

    // `between` is called now and then on the calling thread, about every 8 MiB of input and at
    // the end (the windows repaint); may be empty.
    explicit ParallelDeflater(Sink sink, DeflateSettings settings = {},
                              std::function<void()> between = {});
    // Without finish(), the stream is abandoned: the workers end, nothing more is written.
    ~ParallelDeflater();

    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;

    void write(const char* bytes, qint64 length);
    // Ends the stream: its last block, and the zlib trailer when the container has one.
    void finish();

    qint64 inputSize() const;
    // Of the whole input, once finished; kept for the raw container.
    quint32 crc32() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

struct DeflateIo {
    // Fills `into` with exactly `length` bytes of the input, or throws.
    std::function<void(char* into, qint64 length)> read;
    // Takes the next `length` bytes of the stream, or throws.
    std::function<void(const char* bytes, qint64 length)> write;
    // As ParallelDeflater's `between`; may be empty.
    std::function<void()> between;
};

// One zlib stream (level 9, the default window and memory level) of `size` bytes read through
// `io`. `threads` 0 takes the cores the process may run on.
void deflateParallel(qint64 size, const DeflateIo& io, int threads = 0);

} // namespace norvix::platform
