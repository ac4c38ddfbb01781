/*
 * Reads a zip held in memory into entries and writes a new zip through two callbacks, one that
 * appends and one that overwrites bytes already written. Reading goes from the end record to the
 * central directory and from there to each local header; an entry keeps its local header and
 * compressed data as one block, so that it can be copied into another zip without being inflated.
 * A new entry takes beginEntry, then writeData, then endEntry, with nothing else in between.
 * finish comes last and writes the directory from the entries noted on the way. The running
 * position supplies the offsets and compressed sizes, so whatever is appended has to be counted in
 * it.
 */
#include "ZipContainer.h"

#include <zlib.h>

#include <stdexcept>

namespace norvix::exporting::zip {

namespace {

// Signatures are compared and written as little-endian numbers: 0x04034b50 stands in the archive
// as the bytes 50 4B 03 04.
constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 end64Signature = 0x06064b50;
constexpr quint32 locator64Signature = 0x07064b50;
constexpr quint16 zip64Tag = 0x0001;
// Both the largest value of a 32-bit field and the mark that the real value is in a zip64 field,
// so a value equal to it already needs zip64. max16 plays the same part for the entry count.
constexpr quint64 max32 = 0xFFFFFFFFu;
constexpr quint16 max16 = 0xFFFF;
constexpr quint16 version20 = 20; // deflate
constexpr quint16 version45 = 45; // zip64
constexpr quint16 dataDescriptorFlag = 0x0008;
constexpr quint16 encryptedFlag = 0x0001;
// 1 January 1980, the earliest MS-DOS date, as the workbooks' own entries carry.
constexpr quint16 dosDate1980 = (1 << 5) | 1;

[[noreturn]] void damaged(const char* what) {
    throw std::runtime_error(std::string("arhiva zip a registrului de lucru este deteriorata (") +
                             what + ")");
}

// Little-endian fields of a record, read with bounds checked.
class Fields {
public:
    // Keeps a reference, so the bytes must outlive the reader. The offset may come straight from
    // the archive or be negative; it is checked at the first read.
    Fields(const QByteArray& bytes, qint64 at)
        : bytes_(bytes)
        , at_(at) {}
    // Builds the value from the highest byte down, then moves on: 50 4B 05 06 reads as 0x06054b50.
    // At most eight bytes fit.
    quint64 get(int size) {
        if (at_ < 0 || at_ + size > bytes_.size())
            damaged("inregistrare taiata");
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes_[qsizetype(at_ + i)]);
        at_ += size;
        return value;
    }
    quint16 u16() { return quint16(get(2)); }
    quint32 u32() { return quint32(get(4)); }
    quint64 u64() { return get(8); }
    // Also serves to skip fields whose value is not needed, with the same check against the end.
    QByteArray bytes(qint64 length) {
        if (length < 0 || at_ + length > bytes_.size())
            damaged("inregistrare taiata");
        QByteArray result = bytes_.mid(qsizetype(at_), qsizetype(length));
        at_ += length;
        return result;
    }
    qint64 at() const { return at_; }

private:
    const QByteArray& bytes_;
    qint64 at_;
};

// The inverse of Fields::get. Bits above `size` bytes are dropped, so callers clip larger values
// first.
void append(QByteArray& to, quint64 value, int size) {
    for (int i = 0; i < size; ++i)
        to.append(char((value >> (8 * i)) & 0xFF));
}

// The values of a zip64 extra field that stand for the 32-bit fields set to all ones.
void readZip64Extra(const QByteArray& extra, quint64& size, quint64& compressedSize,
                    quint64* offset) {
    Fields fields(extra, 0);
    // Each field is a tag and a length of two bytes each, then its data; fewer than four bytes
    // left over are ignored.
    while (fields.at() + 4 <= extra.size()) {
        const quint16 tag = fields.u16();
        const quint16 length = fields.u16();
        if (tag != zip64Tag) {
            fields.bytes(length);
            continue;
        }
        // The field holds only the values whose 32-bit form is all ones, in the fixed order size,
        // compressed size, offset. With ordinary sizes and an offset of all ones, its first eight
        // bytes are therefore the offset.
        Fields values(extra, fields.at());
        if (size == max32)
            size = values.u64();
        if (compressedSize == max32)
            compressedSize = values.u64();
        if (offset != nullptr && *offset == max32)
            *offset = values.u64();
        return;
    }
}

} // namespace

// Entries come back in directory order, which XlsxWriter relies on to copy those before and after
// the sheet. Any inconsistency found throws.
std::vector<Entry> readEntries(const QByteArray& container) {
    // The end record, found from the back: a comment of up to 64 KiB may follow it.
    qint64 end = -1;
    // 22 bytes is the end record without a comment. A shorter container starts below zero, skips
    // the loop and is reported as damaged.
    for (qint64 at = container.size() - 22; at >= 0 && at >= container.size() - 22 - max16; --at) {
        if (Fields(container, at).u32() == endSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        damaged("fara sfarsitul directorului");
    Fields endRecord(container, end + 4);
    const quint16 disk = endRecord.u16();
    const quint16 centralDisk = endRecord.u16();
    endRecord.u16();
    quint64 count = endRecord.u16();
    quint64 centralSize = endRecord.u32();
    quint64 centralOffset = endRecord.u32();
    if (disk != 0 || centralDisk != 0)
        damaged("impartita pe mai multe discuri");
    if (count == max16 || centralOffset == max32 || centralSize == max32) {
        // The locator is 20 bytes long and stands directly before the end record.
        Fields locator(container, end - 20);
        if (locator.u32() != locator64Signature)
            damaged("fara localizatorul zip64");
        locator.u32();
        Fields end64(container, qint64(locator.u64()));
        if (end64.u32() != end64Signature)
            damaged("fara sfarsitul zip64");
        // Skips the record's size, the two versions, the two disk numbers and the count for this
        // disk, 28 bytes, to reach the total count.
        end64.bytes(8 + 2 + 2 + 4 + 4 + 8);
        count = end64.u64();
        centralSize = end64.u64();
        centralOffset = end64.u64();
    }

    std::vector<Entry> entries;
    Fields central(container, qint64(centralOffset));
    for (quint64 i = 0; i < count; ++i) {
        if (central.u32() != centralSignature)
            damaged("intrare a directorului");
        Entry entry;
        central.u16(); // made by
        central.u16(); // needed
        entry.flags = central.u16();
        entry.method = central.u16();
        entry.time = central.u16();
        entry.date = central.u16();
        entry.crc = central.u32();
        entry.compressedSize = central.u32();
        entry.size = central.u32();
        const quint16 nameLength = central.u16();
        const quint16 extraLength = central.u16();
        const quint16 commentLength = central.u16();
        central.bytes(2 + 2 + 4); // disk, internal and external attributes
        quint64 offset = central.u32();
        entry.name = central.bytes(nameLength);
        readZip64Extra(central.bytes(extraLength), entry.size, entry.compressedSize, &offset);
        central.bytes(commentLength);
        // With a data descriptor, sizes and CRC would follow the data, outside the block kept in
        // `local`, and a copy would lose them.
        if (entry.flags & (encryptedFlag | dataDescriptorFlag))
            damaged("intrare criptata sau cu descriptor de date");

        Fields local(container, qint64(offset));
        if (local.u32() != localSignature)
            damaged("antet local");
        local.bytes(2 + 2 + 2 + 2 + 2 + 4 + 4 + 4);
        const quint16 localName = local.u16();
        const quint16 localExtra = local.u16();
        // Taken from the local header's own lengths, as its extra field may differ from the
        // directory's. A 24-byte name without an extra field puts the data at 54.
        entry.dataOffset = qsizetype(30 + localName + localExtra);
        // Checked first because mid() would silently return a shorter block.
        if (quint64(offset) + quint64(entry.dataOffset) + entry.compressedSize >
            quint64(container.size()))
            damaged("date taiate");
        entry.local = container.mid(qsizetype(offset),
                                    qsizetype(quint64(entry.dataOffset) + entry.compressedSize));
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray entryData(const Entry& entry) {
    const char* data = entry.local.constData() + entry.dataOffset;
    QByteArray result;
    if (entry.method == stored) {
        result = QByteArray(data, qsizetype(entry.compressedSize));
    } else if (entry.method == deflated) {
        // The output has exactly the declared size, so one inflate call must reach the stream's
        // end; data that inflates to more or less is refused below.
        result.resize(qsizetype(entry.size));
        z_stream stream{};
        // Negative window bits mean raw deflate, without zlib's header and checksum, as zip stores
        // it.
        if (inflateInit2(&stream, -15) != Z_OK)
            damaged("inflate");
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(entry.compressedSize);
        stream.next_out = reinterpret_cast<Bytef*>(result.data());
        stream.avail_out = uInt(result.size());
        const int outcome = inflate(&stream, Z_FINISH);
        const bool whole = outcome == Z_STREAM_END && stream.total_out == entry.size;
        // Before the check, since damaged() throws and would leave the stream's memory allocated.
        inflateEnd(&stream);
        if (!whole)
            damaged("date comprimate");
    } else {
        damaged("metoda de compresie");
    }
    const uLong crc =
        ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(result.constData()),
                uInt(result.size()));
    if (quint64(result.size()) != entry.size || crc != entry.crc)
        damaged("CRC");
    return result;
}

Writer::Writer(Write write, Overwrite overwrite)
    : write_(std::move(write))
    , overwrite_(std::move(overwrite)) {}

void Writer::put(const QByteArray& bytes) {
    write_(bytes.constData(), bytes.size());
    position_ += bytes.size();
}

void Writer::copy(const Entry& entry) {
    // The offset is noted before put() moves the position. The local header goes out unchanged, so
    // the directory repeats the entry's own values.
    entries_.push_back({entry.name, entry.flags, entry.method, entry.time, entry.date, entry.crc,
                        entry.compressedSize, entry.size, quint64(position_)});
    put(entry.local);
}

// The local header holds a zip64 field whatever the entry's size, since the size is known only
// at the end; the 32-bit sizes say where to read them.
void Writer::beginEntry(const QByteArray& name, quint16 method) {
    entries_.push_back({name, 0, method, 0, dosDate1980, 0, 0, 0, quint64(position_)});
    QByteArray header;
    append(header, localSignature, 4);
    append(header, version45, 2);
    append(header, 0, 2); // flags
    append(header, method, 2);
    append(header, 0, 2); // time
    append(header, dosDate1980, 2);
    append(header, 0, 4); // CRC-32, at the end
    append(header, 0, 4); // compressed size, at the end
    append(header, 0, 4); // size, at the end
    append(header, quint64(name.size()), 2);
    append(header, 20, 2); // the zip64 field
    header += name;
    append(header, zip64Tag, 2);
    append(header, 16, 2);
    append(header, 0, 8);
    append(header, 0, 8);
    put(header);
    // endEntry takes the compressed size as the distance from here.
    dataStart_ = position_;
}

// The bytes must already be in the form the entry's method names; nothing is compressed here.
void Writer::writeData(const char* bytes, qint64 length) {
    write_(bytes, length);
    position_ += length;
}

// Completes the entry begun last. `crc` and `size` describe the uncompressed data, which only the
// caller knows.
void Writer::endEntry(quint32 crc, quint64 size) {
    Central& entry = entries_.back();
    entry.crc = crc;
    entry.size = size;
    entry.compressedSize = quint64(position_ - dataStart_);
    const bool large = entry.size >= max32 || entry.compressedSize >= max32;
    QByteArray sizes;
    append(sizes, crc, 4);
    append(sizes, large ? max32 : entry.compressedSize, 4);
    append(sizes, large ? max32 : entry.size, 4);
    // The CRC stands 14 bytes into the local header, followed by compressed size and size.
    // Overwriting leaves the position as it is.
    overwrite_(qint64(entry.offset) + 14, sizes.constData(), sizes.size());
    QByteArray sizes64;
    append(sizes64, entry.size, 8);
    append(sizes64, entry.compressedSize, 8);
    // Past the fixed 30 bytes, the name and the field's tag and length; here the size comes first.
    // For an entry at 1000 with a 24-byte name, that is 1058.
    overwrite_(qint64(entry.offset) + 30 + entry.name.size() + 4, sizes64.constData(),
               sizes64.size());
}

void Writer::finish() {
    const quint64 centralOffset = quint64(position_);
    for (const Central& entry : entries_) {
        QByteArray extra;
        // Only values clipped to all ones below go in, in the order readZip64Extra expects. An
        // entry past 4 GiB with small sizes gets just its offset: 8 bytes, 12 with tag and length.
        if (entry.size >= max32)
            append(extra, entry.size, 8);
        if (entry.compressedSize >= max32)
            append(extra, entry.compressedSize, 8);
        if (entry.offset >= max32)
            append(extra, entry.offset, 8);
        if (!extra.isEmpty()) {
            QByteArray field;
            append(field, zip64Tag, 2);
            append(field, quint64(extra.size()), 2);
            extra.prepend(field);
        }
        QByteArray record;
        append(record, centralSignature, 4);
        append(record, version45, 2); // made by: MS-DOS attributes, zip 4.5
        append(record, extra.isEmpty() ? version20 : version45, 2);
        append(record, entry.flags, 2);
        append(record, entry.method, 2);
        append(record, entry.time, 2);
        append(record, entry.date, 2);
        append(record, entry.crc, 4);
        append(record, std::min(entry.compressedSize, max32), 4);
        append(record, std::min(entry.size, max32), 4);
        append(record, quint64(entry.name.size()), 2);
        append(record, quint64(extra.size()), 2);
        append(record, 0, 2);     // comment
        append(record, 0, 2);     // disk
        append(record, 0, 2 + 4); // internal and external attributes
        append(record, std::min(entry.offset, max32), 4);
        record += entry.name;
        record += extra;
        put(record);
    }
    const quint64 centralSize = quint64(position_) - centralOffset;
    const quint64 count = entries_.size();
    if (count >= max16 || centralOffset >= max32 || centralSize >= max32) {
        const quint64 end64Offset = quint64(position_);
        QByteArray end64;
        append(end64, end64Signature, 4);
        // 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8 bytes follow.
        append(end64, 44, 8); // the record's size after this field
        append(end64, version45, 2);
        append(end64, version45, 2);
        append(end64, 0, 4); // this disk
        append(end64, 0, 4); // the directory's disk
        append(end64, count, 8);
        append(end64, count, 8);
        append(end64, centralSize, 8);
        append(end64, centralOffset, 8);
        // Written in the same piece, so that the locator ends where the end record begins.
        append(end64, locator64Signature, 4);
        append(end64, 0, 4);
        append(end64, end64Offset, 8);
        append(end64, 1, 4); // disks
        put(end64);
    }
    // Written in either case; a clipped value here sends readers to the zip64 record.
    QByteArray end;
    append(end, endSignature, 4);
    append(end, 0, 2);
    append(end, 0, 2);
    append(end, std::min<quint64>(count, max16), 2);
    append(end, std::min<quint64>(count, max16), 2);
    append(end, std::min(centralSize, max32), 4);
    append(end, std::min(centralOffset, max32), 4);
    append(end, 0, 2); // comment
    put(end);
}

} // namespace norvix::exporting::zip
