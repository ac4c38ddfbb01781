#pragma once

#include <QString>

#include <cstdint>

namespace norvix::exporting {

class DocumentOutput;

// A compound document, the container of the Office 97 files, holding one stream, written as
// the stream grows so that a long one is never held whole in memory. The header's place comes
// first, then the stream's sectors one after the other, and at the end the directory, the
// sector allocation table and, for a large stream, the sectors that list the table's own
// sectors; the header, which counts all of them, is put in last.
class CompoundFileWriter {
public:
    static constexpr int sectorSize = 512;

    // Writes the header's place to `output`; the stream is named `streamName`.
    CompoundFileWriter(DocumentOutput& output, const QString& streamName);

    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    void append(const char* data, qsizetype size);
    std::uint64_t streamSize() const { return size_; }
    // Puts `size` bytes again at `position` of the stream, inside what is already appended.
    void overwrite(std::uint64_t position, const char* data, qsizetype size);

    // Ends the stream and writes the directory, the tables and the header. A stream shorter
    // than the cutoff of the small streams (which would belong in a mini stream of their own)
    // is lengthened with zero bytes to that cutoff.
    void finish();

private:
    DocumentOutput& output_;
    QString streamName_;
    std::uint64_t size_ = 0;
};

} // namespace norvix::exporting
