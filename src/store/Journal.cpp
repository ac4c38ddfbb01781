/*
 * Builds, checks and plays back the rollback journal of a table. A change creates the Journal,
 * hands every range it is about to overwrite to save(), calls seal(), writes the table, then calls
 * finish(), or abandon() when it fails. Saved bytes gather in a buffer that goes out about a block
 * at a time while the checksum runs along, and the trailer closes the file. rollBack() reads the
 * same layout from disk, for abandon() and for a journal left by an earlier run. The flags sealed_
 * and done_ decide whether the destructor and abandon() still have anything to undo.
 */
#include "Journal.h"

#include "StoreError.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

namespace norvix::store::detail {

namespace {

constexpr char bodyMagic[8] = {'N', 'V', 'X', 'J', 'R', 'N', '0', '1'};
constexpr char trailerMagic[8] = {'N', 'V', 'X', 'J', 'E', 'N', 'D', '1'};
constexpr std::int64_t bodyHeaderSize = 16;  // magic, table size
constexpr std::int64_t entryHeaderSize = 16; // offset, length
constexpr std::int64_t trailerSize = 24;     // magic, body length, checksum
// Also the unit of reading, so checking or playing back a journal of any size needs one block of
// memory.
constexpr std::int64_t blockBytes = 1024 * 1024;

// The constructor and isWhole() must start from the same value, or no journal would pass its own
// check.
constexpr std::uint64_t checksumStart = 0xcbf29ce484222325ULL;

// FNV-1a: enough to tell a journal that was cut short or torn from a whole one.
std::uint64_t addToChecksum(std::uint64_t sum, const char* bytes, std::int64_t length) {
    // The sum depends on the order of the bytes but not on how they are cut into pieces, so the
    // writer may flush at any size while isWhole() reads in full blocks.
    for (std::int64_t i = 0; i < length; ++i) {
        sum ^= static_cast<unsigned char>(bytes[i]);
        sum *= 0x100000001b3ULL;
    }
    return sum;
}

// Lowest byte first whatever the machine's own order, so getU64() reads the same number back
// anywhere.
void putU64(char* p, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t getU64(const char* p) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return value;
}

// Told apart from the file errors that it wraps.
class RollBackRefused : public StoreError {
    using StoreError::StoreError;
};

[[noreturn]] void cannotRollBack(const QString& tablePath, const QString& why) {
    throw RollBackRefused(
        QStringLiteral("Tabela %1 a ramas neterminata de o scriere intrerupta si nu "
                       "poate fi refacuta din jurnalul %2: %3")
            .arg(quotedTableName(tablePath), quotedTableName(Journal::pathFor(tablePath)), why));
}

QString reasonOf(const StoreError& error) {
    // The file's own message already names it; the reason is what follows the colon.
    const QString& message = error.message();
    const qsizetype colon = message.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? message : message.mid(colon + 2);
}

// Reads the journal's body and checks it against its trailer.
bool isWhole(const OsFile& journal, std::int64_t size) {
    // The smallest whole journal is a header and a trailer, 16 + 24 = 40 bytes. Passing this also
    // means that the first block read below holds the full header.
    if (size < bodyHeaderSize + trailerSize)
        return false;
    char trailer[trailerSize];
    // The trailer's length counts the body with its header. One saved range of 32 bytes gives a
    // body of 16 + 16 + 32 = 64 and a file of 88 bytes, and 88 - 24 must equal the stored 64.
    if (journal.readAt(size - trailerSize, trailer, trailerSize) != trailerSize ||
        std::memcmp(trailer, trailerMagic, sizeof trailerMagic) != 0 ||
        getU64(trailer + 8) != std::uint64_t(size - trailerSize))
        return false;
    std::unique_ptr<char[]> block(new char[blockBytes]);
    std::uint64_t sum = checksumStart;
    const std::int64_t body = size - trailerSize;
    for (std::int64_t at = 0; at < body;) {
        const std::int64_t want = std::min(blockBytes, body - at);
        if (journal.readAt(at, block.get(), want) != want)
            return false;
        if (at == 0 && std::memcmp(block.get(), bodyMagic, sizeof bodyMagic) != 0)
            return false;
        sum = addToChecksum(sum, block.get(), want);
        at += want;
    }
    return sum == getU64(trailer + 16);
}

} // namespace

QString Journal::pathFor(const QString& tablePath) {
    return tablePath + QStringLiteral(".jurnal");
}

bool Journal::existsFor(const QString& tablePath) {
    const QFileInfo info(pathFor(tablePath));
    // exists() follows a link and is false when its target is gone, so a dangling link is counted
    // by the second test.
    return info.exists() || info.isSymLink();
}

bool Journal::rollBack(OsFile& table) {
    const QString tablePath = table.path();
    const QString path = pathFor(tablePath);
    if (!existsFor(tablePath))
        return false;
    const QString foreign = QStringLiteral("jurnalul nu este al acestui program.");
    try {
        const OsFile journal = OsFile::openExisting(path);
        const std::int64_t size = journal.size();
        if (!isWhole(journal, size)) {
            // Cut short before it was sealed: the table was never touched.
            OsFile::remove(path);
            OsFile::syncFolderOf(path);
            return false;
        }
        char head[bodyHeaderSize];
        journal.readAt(0, head, bodyHeaderSize);
        const auto tableSize = static_cast<std::int64_t>(getU64(head + 8));
        const std::int64_t body = size - trailerSize;
        if (tableSize < 0)
            cannotRollBack(tablePath, foreign);
        std::unique_ptr<char[]> block(new char[blockBytes]);
        for (std::int64_t at = bodyHeaderSize; at < body;) {
            char entry[entryHeaderSize];
            if (body - at < entryHeaderSize ||
                journal.readAt(at, entry, entryHeaderSize) != entryHeaderSize)
                cannotRollBack(tablePath, foreign);
            const auto offset = static_cast<std::int64_t>(getU64(entry));
            const auto length = static_cast<std::int64_t>(getU64(entry + 8));
            at += entryHeaderSize;
            // Checked before anything of the entry is written, so it cannot grow the table past
            // its saved size. The last test subtracts instead of adding offset and length, whose
            // sum could overflow.
            if (offset < 0 || length < 0 || length > body - at || offset > tableSize - length)
                cannotRollBack(tablePath, foreign);
            for (std::int64_t done = 0; done < length;) {
                const std::int64_t want = std::min(blockBytes, length - done);
                journal.readAt(at + done, block.get(), want);
                table.writeAt(offset + done, block.get(), want);
                done += want;
            }
            at += length;
        }
        // A change that appended rows left the table longer than it was; the added tail is cut off
        // here.
        if (table.size() != tableSize)
            table.truncate(tableSize);
        // The table must be on disk before the journal goes. A stop before the removal is
        // harmless: the next run writes the same bytes again.
        table.syncData();
        OsFile::remove(path);
        OsFile::syncFolderOf(path);
        return true;
    } catch (const RollBackRefused&) {
        // It is a StoreError too, so it has to be caught first, or its finished message would be
        // wrapped a second time.
        throw;
    } catch (const StoreError& error) {
        cannotRollBack(tablePath, reasonOf(error));
    }
}

Journal::Journal(OsFile& table, std::int64_t tableSize)
    : table_(table)
    , path_(pathFor(table.path()))
    , checksum_(checksumStart) {
    // The header only enters the buffer here; nothing is written to the file before the first
    // flush or seal().
    file_ = OsFile::createNew(path_);
    buffer_.reserve(blockBytes);
    char head[bodyHeaderSize];
    std::memcpy(head, bodyMagic, sizeof bodyMagic);
    putU64(head + 8, std::uint64_t(tableSize));
    buffer_.append(head, bodyHeaderSize);
}

Journal::~Journal() {
    // An unsealed journal belongs to a table not yet changed, so it can go. A sealed one stays on
    // disk unless finish() or abandon() dealt with it.
    if (!sealed_) {
        file_.close();
        OsFile::removeQuietly(path_);
    }
}

void Journal::save(std::int64_t offset, std::int64_t length) {
    if (length <= 0)
        return;
    char entry[entryHeaderSize];
    putU64(entry, std::uint64_t(offset));
    putU64(entry + 8, std::uint64_t(length));
    buffer_.append(entry, entryHeaderSize);
    for (std::int64_t done = 0; done < length;) {
        // The entry header may have pushed the buffer past a block; flushing first keeps `want`
        // above zero, so the loop moves on.
        if (buffer_.size() >= blockBytes)
            flushBuffer();
        const std::int64_t want =
            std::min<std::int64_t>(blockBytes - buffer_.size(), length - done);
        const qsizetype start = buffer_.size();
        buffer_.resize(start + want);
        if (table_.readAt(offset + done, buffer_.data() + start, want) != want)
            throw StoreError(QStringLiteral("Tabela %1 este deteriorata: fisierul s-a scurtat "
                                            "in timpul citirii.")
                                 .arg(quotedTableName(table_.path())));
        done += want;
    }
}

void Journal::save(std::int64_t offset, const char* bytes, std::int64_t length) {
    if (length <= 0)
        return;
    char entry[entryHeaderSize];
    putU64(entry, std::uint64_t(offset));
    putU64(entry + 8, std::uint64_t(length));
    buffer_.append(entry, entryHeaderSize);
    buffer_.append(bytes, length);
    if (buffer_.size() >= blockBytes)
        flushBuffer();
}

void Journal::flushBuffer() {
    if (buffer_.isEmpty())
        return;
    checksum_ = addToChecksum(checksum_, buffer_.constData(), buffer_.size());
    file_.writeAt(written_, buffer_.constData(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
}

void Journal::seal() {
    // The trailer goes out with the last of the body, in one write.
    checksum_ = addToChecksum(checksum_, buffer_.constData(), buffer_.size());
    char trailer[trailerSize];
    std::memcpy(trailer, trailerMagic, sizeof trailerMagic);
    // Taken before the trailer joins the buffer, so that the length covers the body alone, as
    // isWhole() expects.
    putU64(trailer + 8, std::uint64_t(written_ + buffer_.size()));
    putU64(trailer + 16, checksum_);
    buffer_.append(trailer, trailerSize);
    file_.writeAt(written_, buffer_.constData(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
    file_.syncData();
    file_.close();
    OsFile::syncFolderOf(path_);
    // Set last: if a step above throws, the destructor still treats the journal as unsealed and
    // removes it.
    sealed_ = true;
}

void Journal::finish() {
    try {
        OsFile::remove(path_);
    } catch (...) {
        // The journal may still stand, so the table is put back first. abandon() throws nothing,
        // which leaves the removal's own error to be passed on.
        abandon();
        throw;
    }
    // Without its journal the change stands: from here on nothing can undo it.
    done_ = true;
    try {
        OsFile::syncFolderOf(path_);
    } catch (const StoreError&) {
        throw UnconfirmedWriteError(
            QStringLiteral("Tabela %1 a fost modificata, dar discul nu a confirmat scrierea: %2. "
                           "Nu repetati comanda; verificati discul.")
                .arg(quotedTableName(table_.path()), lastErrorText()));
    }
}

void Journal::abandon() noexcept {
    // Before seal() the table has not changed, and after done_ there is no journal to play back. A
    // caller may thus call this after any failure, even one thrown by finish().
    if (!sealed_ || done_)
        return;
    try {
        rollBack(table_);
        done_ = true;
    } catch (...) {
        // The journal stays, and the next open of the table rolls it back.
    }
}

} // namespace norvix::store::detail
