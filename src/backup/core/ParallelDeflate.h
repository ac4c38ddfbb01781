#pragma once

#include <QtGlobal>

#include <functional>

// One zlib stream (level 9, the default window and memory level) of `size` bytes, deflated on
// several threads: the input is cut into blocks, each block deflated on its own with the last
// 32 KiB of the block before as its dictionary and ended on a byte boundary, and the blocks
// joined behind one zlib header, with one Adler-32 combined from theirs. Any zlib inflates the
// result as a single stream. A few blocks per thread are in memory at a time.
namespace norvix::backup {

struct DeflateIo {
    // Fills `into` with exactly `length` bytes of the input, or throws.
    std::function<void(char* into, qint64 length)> read;
    // Takes the next `length` bytes of the stream, or throws.
    std::function<void(const char* bytes, qint64 length)> write;
    // Called now and then on the calling thread, about every 8 MiB of input and at the end (the
    // windows repaint); may be empty.
    std::function<void()> between;
};

// `threads` 0 takes the machine's cores.
void deflateParallel(qint64 size, const DeflateIo& io, int threads = 0);

// The block size the input is cut into.
constexpr qint64 deflateBlockSize = 256 * 1024;

} // namespace norvix::backup
