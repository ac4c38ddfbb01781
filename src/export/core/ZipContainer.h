#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

// The zip container of an Office Open XML package: the entries of a finished container read
// back from memory, and a container written front to back, its entries either copied from
// another container as they stand or streamed in, with zip64 records wherever a size or an
// offset passes 4 GiB.
namespace norvix::exporting::zip {

constexpr quint16 stored = 0;
constexpr quint16 deflated = 8;

struct Entry {
    QByteArray name;
    quint16 flags = 0;
    quint16 method = stored;
    quint16 time = 0; // MS-DOS time and date
    quint16 date = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    QByteArray local;         // the local header and the data, as they stand in the container
    qsizetype dataOffset = 0; // of the data in `local`
};

// The entries of a whole container, in the order of its central directory; throws
// std::runtime_error when the bytes are no container this reader takes (damaged, split over
// disks, encrypted, or with data descriptors).
std::vector<Entry> readEntries(const QByteArray& container);

// The data of an entry, stored or deflated, checked against its CRC-32; throws
// std::runtime_error when it does not inflate to its size and CRC.
QByteArray entryData(const Entry& entry);

// Writes a container to `write`; `overwrite` puts bytes again at an earlier position (the
// sizes and CRC of a streamed entry into its local header, once known).
class Writer {
public:
    using Write = std::function<void(const char* bytes, qint64 length)>;
    using Overwrite = std::function<void(qint64 position, const char* bytes, qint64 length)>;

    Writer(Write write, Overwrite overwrite);

    // An entry of another container, its local header and data unchanged.
    void copy(const Entry& entry);

    // An entry whose data comes through writeData(), already in the form of `method`; its
    // CRC-32 and size (before compression) are given at the end.
    void beginEntry(const QByteArray& name, quint16 method = deflated);
    void writeData(const char* bytes, qint64 length);
    void endEntry(quint32 crc, quint64 size);

    // The central directory and its end records; the container is then complete.
    void finish();

    // Bytes written so far.
    qint64 position() const { return position_; }

private:
    struct Central {
        QByteArray name;
        quint16 flags, method, time, date;
        quint32 crc;
        quint64 compressedSize, size, offset;
    };
    void put(const QByteArray& bytes);

    Write write_;
    Overwrite overwrite_;
    qint64 position_ = 0;
    std::vector<Central> entries_;
    qint64 dataStart_ = 0;
};

} // namespace norvix::exporting::zip
