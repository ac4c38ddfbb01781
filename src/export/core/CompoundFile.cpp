/*
 * Writes an OLE2 compound file that holds a single stream, without keeping the stream in memory.
 * The constructor reserves the first 512 bytes, append() sends data straight to the output while
 * counting it, and overwrite() patches what was already sent. finish() must come last: only then
 * is the size known from which the directory, the allocation table and the header follow. The
 * header is written over the reserved bytes at the very end.
 */
#include "CompoundFile.h"

#include "DocumentOutput.h"
#include "ExportTypes.h"
#include "LittleEndian.h"

#include <QByteArray>
#include <QDir>

#include <cstring>

namespace norvix::exporting {

namespace {

constexpr std::uint32_t freeSector = 0xFFFFFFFF;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t tableSector = 0xFFFFFFFD;     // a sector of the allocation table
constexpr std::uint32_t tableListSector = 0xFFFFFFFC; // a sector listing the table's sectors
constexpr std::uint32_t noEntry = 0xFFFFFFFF;         // in the directory's links
constexpr int entriesPerSector = CompoundFileWriter::sectorSize / 4;
constexpr int listedInHeader = 109; // table sectors the header itself lists
constexpr std::uint32_t smallStreamCutoff = 4096;
constexpr int directoryEntrySize = 128;

// Rounds up: 513 bytes at 512 to a sector give 2, and 0 gives 0. It also counts table entries,
// with entries per sector as the divisor. The sum is made in 64 bits so that it cannot wrap for a
// size near 4 GB.
std::uint32_t sectorsFor(std::uint64_t bytes, std::uint32_t perSector) {
    return std::uint32_t((bytes + perSector - 1) / perSector);
}

// One directory entry: `name` (at most 31 characters), its type (1 storage, 2 stream, 5 the
// root), the one child of the root, the first sector and the size.
void putEntry(char* at, const QString& name, std::uint8_t type, std::uint32_t child,
              std::uint32_t start, std::uint32_t size) {
    std::memset(at, 0, directoryEntrySize);
    const QString kept = name.left(31);
    for (qsizetype i = 0; i < kept.size(); ++i)
        put16(at + 2 * i, kept[i].unicode());
    // The length is in bytes and includes the terminating zero: "Root Entry", 10 characters, gives
    // 22. An unused entry has 0.
    put16(at + 64, kept.isEmpty() ? 0 : std::uint16_t(2 * (kept.size() + 1)));
    at[66] = char(type);
    at[67] = 1; // black: the tree of siblings has one node at most
    put32(at + 68, noEntry);
    put32(at + 72, noEntry);
    put32(at + 76, child);
    put32(at + 116, start);
    put32(at + 120, size);
}

} // namespace

CompoundFileWriter::CompoundFileWriter(DocumentOutput& output, const QString& streamName)
    : output_(output)
    , streamName_(streamName) {
    // A placeholder that keeps sector 0 at byte 512; finish() replaces it.
    const QByteArray header(sectorSize, '\0');
    output_.write(header);
}

void CompoundFileWriter::append(const char* data, qsizetype size) {
    output_.write(data, size);
    // Counts the stream alone, without the header, so the size before a call is the position
    // overwrite() needs to patch that data later.
    size_ += std::uint64_t(size);
}

void CompoundFileWriter::overwrite(std::uint64_t position, const char* data, qsizetype size) {
    output_.overwrite(qint64(sectorSize + position), data, size);
}

void CompoundFileWriter::finish() {
    // The format keeps a stream shorter than the cutoff in mini sectors, which this writer does
    // not produce. Zeros bring it up to the cutoff instead: 1000 bytes get 3096 more, and the
    // directory then records 4096.
    if (size_ < smallStreamCutoff) {
        const QByteArray padding(qsizetype(smallStreamCutoff - size_), '\0');
        append(padding.constData(), padding.size());
    }
    // The container's sizes and sector numbers are 32-bit.
    if (size_ > 0xFFFFFFFFu - 64u * 1024 * 1024)
        throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris: foaia depaseste 4 GB.")
                              .arg(QDir::toNativeSeparators(output_.fileName())));
    const std::uint32_t streamSectors = sectorsFor(size_, sectorSize);
    // Fills the last sector. A stream of 5000 bytes takes 10 sectors, or 5120 bytes, so the tail
    // is 120; it bypasses append() so that the recorded size stays 5000.
    const qsizetype tail = qsizetype(std::uint64_t(streamSectors) * sectorSize - size_);
    if (tail > 0) {
        const QByteArray padding(tail, '\0');
        output_.write(padding);
    }

    // The table covers every sector, its own and those of its list included.
    std::uint32_t tableSectors = 1;
    std::uint32_t listSectors = 0;
    // The table's own sectors need entries too, so the counts are recomputed until they no longer
    // change. They start at the minimum and only grow. With 200 stream sectors, the first pass
    // counts 202 sectors and needs 2 table sectors; the second counts 203, still needs 2, and ends
    // the loop.
    for (;;) {
        const std::uint32_t sectors = streamSectors + 1 + tableSectors + listSectors;
        const std::uint32_t neededTable = sectorsFor(sectors, entriesPerSector);
        const std::uint32_t neededList =
            neededTable > listedInHeader
                ? sectorsFor(neededTable - listedInHeader, entriesPerSector - 1)
                : 0;
        if (neededTable == tableSectors && neededList == listSectors)
            break;
        tableSectors = neededTable;
        listSectors = neededList;
    }
    // Sector numbers follow the order of writing: stream, directory, table, list. The header is
    // not numbered, so sector n begins at byte (n + 1) * 512.
    const std::uint32_t directorySector = streamSectors;
    const std::uint32_t firstTableSector = directorySector + 1;
    const std::uint32_t firstListSector = firstTableSector + tableSectors;

    QByteArray directory(sectorSize, '\0');
    // Child 1 is the index of the stream's entry, written next. The root has no data of its own
    // because there is no mini stream.
    putEntry(directory.data(), QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    putEntry(directory.data() + directoryEntrySize, streamName_, 2, noEntry, 0,
             std::uint32_t(size_));
    // A directory sector holds four entries of 128 bytes; the two left over get type 0 and empty
    // links.
    for (int unused = 2; unused < 4; ++unused)
        putEntry(directory.data() + unused * directoryEntrySize, QString(), 0, noEntry, 0, 0);
    output_.write(directory);

    QByteArray table(qsizetype(tableSectors) * sectorSize, '\0');
    const auto entry = [&](std::uint32_t sector, std::uint32_t value) {
        put32(table.data() + 4 * qsizetype(sector), value);
    };
    // Each entry names the sector that follows in its chain: for 10 stream sectors, entries 0 to 8
    // hold 1 to 9 and entry 9 ends the chain.
    for (std::uint32_t sector = 0; sector < streamSectors; ++sector)
        entry(sector, sector + 1 < streamSectors ? sector + 1 : endOfChain);
    entry(directorySector, endOfChain);
    for (std::uint32_t i = 0; i < tableSectors; ++i)
        entry(firstTableSector + i, tableSector);
    for (std::uint32_t i = 0; i < listSectors; ++i)
        entry(firstListSector + i, tableListSector);
    // The table is filled to whole sectors. In the case of 203 sectors and 2 table sectors,
    // entries 203 to 255 are marked free; left at zero they would point to sector 0.
    for (std::uint32_t sector = firstListSector + listSectors;
         sector < tableSectors * std::uint32_t(entriesPerSector); ++sector)
        entry(sector, freeSector);
    output_.write(table);

    // The table's sectors beyond those the header lists, 127 to a sector and the next
    // sector's number last.
    if (listSectors > 0) {
        // Filled with 0xFF so that slots left unused read as freeSector.
        QByteArray list(qsizetype(listSectors) * sectorSize, '\xFF');
        for (std::uint32_t i = listedInHeader; i < tableSectors; ++i) {
            // Table sector 236, for example, is number 127 past the header's 109, so it takes the
            // first slot of the second list sector.
            const std::uint32_t at = i - listedInHeader;
            put32(list.data() + (at / (entriesPerSector - 1)) * sectorSize +
                      (at % (entriesPerSector - 1)) * 4,
                  firstTableSector + i);
        }
        for (std::uint32_t i = 0; i < listSectors; ++i)
            put32(list.data() + i * sectorSize + sectorSize - 4,
                  i + 1 < listSectors ? firstListSector + i + 1 : endOfChain);
        output_.write(list);
    }

    QByteArray header(sectorSize, '\0');
    char* h = header.data();
    static constexpr unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, signature, sizeof signature);
    put16(h + 24, 0x003E); // minor version
    put16(h + 26, 0x0003); // major version: 512-byte sectors
    put16(h + 28, 0xFFFE); // little-endian
    put16(h + 30, 9);      // sectors of 2^9 bytes
    put16(h + 32, 6);      // mini sectors of 2^6 bytes
    put32(h + 44, tableSectors);
    put32(h + 48, directorySector);
    put32(h + 56, smallStreamCutoff);
    put32(h + 60, endOfChain); // no mini table
    put32(h + 64, 0);
    put32(h + 68, listSectors > 0 ? firstListSector : endOfChain);
    put32(h + 72, listSectors);
    // Slots beyond the last table sector must read as free, since 0 would name the stream's first
    // sector.
    for (std::uint32_t i = 0; i < std::uint32_t(listedInHeader); ++i)
        put32(h + 76 + 4 * i, i < tableSectors ? firstTableSector + i : freeSector);
    output_.overwrite(0, header.constData(), header.size());
}

} // namespace norvix::exporting
