#include "DbfFile.h"

#include "DbfIo.h"
#include "DbfTesting.h"
#include "FolderReplacement.h"
#include "Journal.h"
#include "ProductionIndex.h"
#include "StoreError.h"
#include "platform/FileNames.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace norvix::store {

namespace testing {
void (*packStepHook)(PackStep) = nullptr;
void (*systemCallHook)(const char*) = nullptr;
} // namespace testing

namespace {

using detail::Journal;
using detail::LockByte;
using detail::OsFile;
using detail::quotedTableName;

constexpr int fileHeaderSize = 32;
constexpr int productionIndexOffset = 28;
constexpr int descriptorSize = 32;
constexpr char headerTerminator = 0x0D;
constexpr char endOfFile = 0x1A;
// Visual FoxPro keeps a 263-byte link to its database container after the descriptors.
constexpr int foxProBacklink = 263;
// The new file that a pack writes beside the table before it takes the table's name.
const QString packSuffix = QStringLiteral(".pack");

// Large enough that a listing reads the table at memory speed, small enough to stay cached.
constexpr std::int64_t readBlockBytes = 2 * 1024 * 1024;

[[noreturn]] void notDbase(const QString& path, const QString& why) {
    throw StoreError(
        QStringLiteral("Tabela %1 nu este un fisier dBase: %2.").arg(quotedTableName(path), why));
}

[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw StoreError(
        QStringLiteral("Tabela %1 este deteriorata: %2.").arg(quotedTableName(path), why));
}

std::uint16_t readU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t readU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Header bytes 1 to 7: the date of the last change (year since 1900, month, day) and the
// record count.
void putDateAndCount(unsigned char* p, std::uint32_t count) {
    const QDate today = QDate::currentDate();
    p[0] = static_cast<unsigned char>(std::clamp(today.year() - 1900, 0, 255));
    p[1] = static_cast<unsigned char>(today.month());
    p[2] = static_cast<unsigned char>(today.day());
    for (int i = 0; i < 4; ++i)
        p[3 + i] = static_cast<unsigned char>(count >> (8 * i));
}

struct Layout {
    int descriptorsStart = fileHeaderSize;
    int descriptorLength = descriptorSize;
    int nameLength = 11;
    int typeAt = 11;
    int lengthAt = 16;
    int decimalsAt = 17;
    int trailer = 0; // bytes that may follow the terminator
};

constexpr Layout dbase3Layout{};
// dBase 7: a language driver name after the fixed header, longer descriptors, and field
// properties of any length after the terminator.
constexpr Layout dbase7Layout{.descriptorsStart = 68,
                              .descriptorLength = 48,
                              .nameLength = 32,
                              .typeAt = 32,
                              .lengthAt = 33,
                              .decimalsAt = 34,
                              .trailer = -1};

// The header layouts that a version byte may stand for, the likelier first; none for a
// version that no dBase program writes.
QList<Layout> layoutsFor(unsigned char version) {
    switch (version) {
    case 0x03: // dBase III, dBase IV, FoxPro without memo
    case 0x83: // dBase III with memo
    case 0x8B: // dBase IV with memo
    case 0x8E: // dBase IV with SQL table
    case 0x43: // dBase IV SQL table
    case 0x63: // dBase IV SQL system table
    case 0xCB: // dBase IV SQL table with memo
    case 0xF5: // FoxPro with memo
    case 0xFB: // FoxBASE
        return {dbase3Layout};
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with autoincrement
    case 0x32: // Visual FoxPro with varchar
        return {Layout{.trailer = foxProBacklink}};
    case 0x04: // dBase 7, and dBase IV as some programs mark it
    case 0x8C: // dBase 7 with memo
        return {dbase3Layout, dbase7Layout};
    default:
        return {};
    }
}

// Where the descriptors of `layout` end, and whether the header length agrees with them.
struct DescriptorScan {
    int terminatorAt = 0;
    bool agrees = false;
};

DescriptorScan scan(const Layout& layout, const unsigned char* bytes, int available,
                    int headerLength) {
    DescriptorScan result{layout.descriptorsStart, false};
    while (result.terminatorAt < available && bytes[result.terminatorAt] != headerTerminator)
        result.terminatorAt += layout.descriptorLength;
    const int expected = result.terminatorAt + 1;
    // Some writers pad the header with one NUL after the terminator.
    result.agrees = result.terminatorAt < available &&
                    result.terminatorAt > layout.descriptorsStart &&
                    (headerLength == expected || headerLength == expected + 1 ||
                     (layout.trailer > 0 && headerLength == expected + layout.trailer) ||
                     (layout.trailer < 0 && headerLength >= expected));
    return result;
}

QString typeText(char type) {
    const auto byte = static_cast<unsigned char>(type);
    if (byte >= 0x21 && byte < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(type));
    return QString::asprintf("0x%02X", byte);
}

// Field lengths that the format allows for each type.
bool lengthFits(FieldType type, int length, int decimals) {
    switch (type) {
    case FieldType::Character:
        return length >= 1 && length <= 255;
    case FieldType::Numeric:
    case FieldType::Float:
        return length >= 1 && length <= 20 && decimals >= 0 && decimals < length;
    case FieldType::Date:
        return length == 8;
    case FieldType::Logical:
        return length == 1;
    }
    return false;
}

bool isKnownType(char type) {
    switch (type) {
    case 'C':
    case 'N':
    case 'D':
    case 'F':
    case 'L':
        return true;
    default:
        return false;
    }
}

// How long an open, a read or a write waits for the holder of a lock it needs.
std::atomic<std::int64_t> lockWaitMilliseconds{10000};

// Takes the lock on `byte`, waiting for its holders up to the lock wait; false when it never
// came. Short pauses: the holders of a moment are a statement or a read, a few milliseconds.
bool lockWaiting(OsFile& file, LockByte byte, bool exclusive) {
    if (file.tryLock(byte, exclusive))
        return true;
    const QDeadlineTimer deadline(lockWaitMilliseconds.load());
    for (unsigned long pause = 1; !deadline.hasExpired(); pause = std::min(pause * 2, 10ul)) {
        QThread::msleep(pause);
        if (file.tryLock(byte, exclusive))
            return true;
    }
    return false;
}

TableHeldError heldBy(const QString& path, const char* doing) {
    return TableHeldError(QStringLiteral("Tabela %1 este folosita de alt program, care %2.")
                              .arg(quotedTableName(path), QLatin1String(doing)));
}

// Takes the read byte through the gate: a writer holds the gate while it waits for the byte, so
// that the readers that come after it wait for it too, instead of keeping it out for ever.
bool lockThroughGate(OsFile& file, bool exclusive) {
    if (!lockWaiting(file, LockByte::Gate, exclusive))
        return false;
    const bool got = lockWaiting(file, LockByte::Read, exclusive);
    file.unlock(LockByte::Gate);
    return got;
}

// A writer's hold on the read byte, from before its journal exists until after it is gone: no
// reader reads while the table's bytes change, and none meets the journal of a write that is
// still running.
class ChangeLock {
public:
    ChangeLock(OsFile& file, const QString& path)
        : file_(file) {
        if (!lockThroughGate(file_, true))
            throw heldBy(path, "o citeste acum");
    }
    ~ChangeLock() { file_.unlock(LockByte::Read); }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    OsFile& file_;
};

// A reader that found a journal rolls the table back as a writer would, under the write lock
// and the change lock: the writer that left it is gone, since a running one keeps readers out
// while its journal exists.
void rollBackForReader(const QString& path) {
    OsFile file = OsFile::openExisting(path);
    if (!lockWaiting(file, LockByte::Write, true))
        throw heldBy(path, "o scrie acum");
    const ChangeLock changing(file, path);
    if (file.isStillAt(path))
        Journal::rollBack(file);
}

// Header bytes 4 to 7 hold the record count; bytes 16 to 19, which dBase keeps for its
// multi-user versions, the number of changes that writers have made, so that a reader can tell
// a table that changed in place from the one it read.
constexpr int changeCountOffset = 16;
// The header bytes that a write changes, the date, the count and the change count among them,
// which its journal keeps.
constexpr int changedHeaderBytes = changeCountOffset + 4;

// Stamps a change in a header: the date, the record count, one more change.
void stampChange(unsigned char* header, std::uint32_t count) {
    putDateAndCount(header + 1, count);
    const std::uint32_t changes = readU32(header + changeCountOffset) + 1;
    for (int i = 0; i < 4; ++i)
        header[changeCountOffset + i] = static_cast<unsigned char>(changes >> (8 * i));
}

} // namespace

// The state of the table that an open's reads belong to: what its header counted.
struct DbfFile::Mark {
    std::uint32_t records = 0;
    std::uint32_t changes = 0;
    bool operator==(const Mark&) const = default;
};

struct DbfFile::State {
    QString path;
    OsFile file;
    Access access = Access::Shared;
    // A reader's presence on the table, which only a pack of this process may take from it.
    bool holdsPresence = false;
    // A pack's open: this process's readers of the same file, whose presence it holds.
    std::vector<State*> readersHere;
    QList<FieldDescriptor> fields;
    QByteArray header; // the whole header, descriptors and terminator included
    int recordLength = 0;
    std::uint32_t recordCount = 0;
    Mark mark;
    // The reads in progress on this open, on any thread: the read lock is taken by the first
    // and given back by the last.
    std::mutex readsMutex;
    int reads = 0;

    std::int64_t recordOffset(std::uint32_t number) const {
        return header.size() + std::int64_t(number) * recordLength;
    }

    Mark markOnDisk() const {
        unsigned char bytes[changedHeaderBytes];
        if (file.readAt(0, bytes, sizeof bytes) != sizeof bytes)
            damaged(path, QStringLiteral("antetul s-a scurtat"));
        return {readU32(bytes + 4), readU32(bytes + changeCountOffset)};
    }

    // The count as far as the file reaches: a program that ignores the locks may shorten it.
    std::uint32_t countWithin(std::uint32_t counted) const {
        const std::int64_t room = (file.size() - header.size()) / recordLength;
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(counted, 0, std::max<std::int64_t>(room, 0)));
    }

    // A writer of another program that ignores the locks may have appended since.
    void refreshCount() { recordCount = countWithin(markOnDisk().records); }

    void checkRecordNumber(std::uint32_t number) {
        if (number >= recordCount && access != Access::Shared)
            refreshCount();
        if (number >= recordCount)
            throw StoreError(QStringLiteral("Tabela %1 nu are inregistrarea %2: are %3.")
                                 .arg(quotedTableName(path))
                                 .arg(number + 1)
                                 .arg(recordCount));
    }

    void checkRecordSize(qsizetype size) const {
        if (size != recordLength)
            throw StoreError(
                QStringLiteral("Tabela %1: o inregistrare are %2 octeti, nu %3 cat cere tabela.")
                    .arg(quotedTableName(path))
                    .arg(size)
                    .arg(recordLength));
    }

    // Every change goes through a journal, and only the holder of the write lock keeps one.
    void checkWriting() const {
        if (access == Access::Shared)
            throw StoreError(
                QStringLiteral("Tabela %1 trebuie deschisa pentru scriere pentru a fi scrisa.")
                    .arg(quotedTableName(path)));
        if (!file.writable()) {
            errno = EACCES;
            throw StoreError(QStringLiteral("Tabela %1 nu poate fi scrisa: %2.")
                                 .arg(quotedTableName(path), detail::lastErrorText()));
        }
    }

    // Takes the read lock, through the gate so that a writer waiting for it goes first. A table
    // left with a journal by a write that did not finish is rolled back first.
    void lockForReading() {
        for (;;) {
            if (!lockThroughGate(file, false))
                throw heldBy(path, "o scrie acum");
            if (!Journal::existsFor(path))
                return;
            file.unlock(LockByte::Read);
            rollBackForReader(path);
        }
    }

    // A read of a reader's open: the first on any thread takes the read lock and, for a new pass,
    // takes the table as it is now as the state that the open's reads belong to; otherwise
    // checks that the table is still in that state.
    void beginRead(bool freshPass) {
        const std::lock_guard lock(readsMutex);
        if (reads > 0) {
            ++reads;
            return;
        }
        lockForReading();
        try {
            const Mark now = markOnDisk();
            if (freshPass) {
                mark = now;
                recordCount = countWithin(now.records);
            } else if (now != mark || !file.isStillAt(path)) {
                throw TableChangedError(
                    QStringLiteral("Tabela %1 a fost schimbata de alt program de cand a fost "
                                   "citita; lista trebuie deschisa din nou.")
                        .arg(quotedTableName(path)));
            }
        } catch (...) {
            file.unlock(LockByte::Read);
            throw;
        }
        ++reads;
    }

    void endRead() noexcept {
        const std::lock_guard lock(readsMutex);
        if (--reads == 0)
            file.unlock(LockByte::Read);
    }

    // Runs `write` once the journal holds what it will overwrite, then removes the journal; a
    // failure on the way puts the table back as it was.
    template <typename Write> void underJournal(Journal& journal, const Write& write) {
        const QByteArray headerBefore = header;
        const bool indexed = header[productionIndexOffset] != 0;
        if (indexed)
            journal.save(productionIndexOffset, 1);
        journal.seal();
        try {
            write();
            file.syncData();
        } catch (...) {
            header = headerBefore;
            journal.abandon();
            throw;
        }
        try {
            journal.finish();
        } catch (const UnconfirmedWriteError&) {
            // Committed: the table holds the change, and so does what is known of it here.
            if (indexed)
                deleteProductionIndexFile(path);
            throw;
        } catch (...) {
            header = headerBefore;
            throw;
        }
        if (indexed)
            deleteProductionIndexFile(path);
    }

    // Stamps the date of the change, and with it the count and the change count, in one write.
    // The program keeps no index, so an index that another program made no longer matches the
    // rows once they change: the flag goes with the change, and the index file once it is done,
    // as the backup drops them. That program rebuilds the index when it needs one.
    void writeDateAndCount(std::uint32_t count) {
        auto* bytes = reinterpret_cast<unsigned char*>(header.data());
        stampChange(bytes, count);
        file.writeAt(1, bytes + 1, changedHeaderBytes - 1);
        if (header[productionIndexOffset] != 0) {
            const char zero = 0;
            file.writeAt(productionIndexOffset, &zero, 1);
            header[productionIndexOffset] = 0;
        }
    }

    void parseHeader();
    void checkNothingUncounted() const;
    bool holdsDeletedRecord() const;

    void takePresenceOfReadersHere();
    void returnPresenceToReadersLocked();

    ~State();
};

// A read of a reader's open, for as long as it lives; nothing for a writer's, whose write lock
// already keeps every change out.
class DbfFile::Reading {
public:
    Reading(const DbfFile& file, bool freshPass)
        : state_(file.state_->access == Access::Shared ? file.state_.get() : nullptr) {
        if (state_)
            state_->beginRead(freshPass);
    }
    ~Reading() {
        if (state_)
            state_->endRead();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    State* state_;
};

DbfFile::ReadPass::ReadPass(const DbfFile& file, Kind kind)
    : reading_(std::make_unique<Reading>(file, kind == Kind::Fresh)) {}
DbfFile::ReadPass::~ReadPass() = default;

namespace {

// This process's readers, so that a pack here does not fail on their presence: it takes their
// presence for as long as it is open, and leaves them the old file, which nothing writes again.
std::mutex openFilesMutex;
std::vector<DbfFile::State*> readers;
std::vector<DbfFile::State*> packsWithReaders;

} // namespace

void DbfFile::State::takePresenceOfReadersHere() {
    const std::lock_guard lock(openFilesMutex);
    returnPresenceToReadersLocked();
    for (State* reader : readers)
        if (reader->file.isSameFileAs(file)) {
            if (reader->holdsPresence)
                reader->file.unlock(LockByte::Presence);
            reader->holdsPresence = false;
            readersHere.push_back(reader);
        }
    if (!readersHere.empty())
        packsWithReaders.push_back(this);
}

void DbfFile::State::returnPresenceToReadersLocked() {
    for (State* reader : readersHere)
        reader->holdsPresence = reader->file.tryLock(LockByte::Presence, false);
    readersHere.clear();
    std::erase(packsWithReaders, this);
}

DbfFile::State::~State() {
    const std::lock_guard lock(openFilesMutex);
    if (access == Access::Shared) {
        std::erase(readers, this);
        for (State* pack : packsWithReaders)
            std::erase(pack->readersHere, this);
    } else if (!readersHere.empty()) {
        file.close(); // its exclusive presence would keep the readers from theirs
        returnPresenceToReadersLocked();
    }
}

void DbfFile::State::parseHeader() {
    const std::int64_t size = file.size();
    if (size == 0)
        notDbase(path, QStringLiteral("fisierul este gol"));
    unsigned char fixed[fileHeaderSize];
    if (size < fileHeaderSize || file.readAt(0, fixed, fileHeaderSize) != fileHeaderSize)
        notDbase(path, QStringLiteral("antetul este trunchiat"));

    const QList<Layout> layouts = layoutsFor(fixed[0]);
    if (layouts.isEmpty())
        notDbase(path, QStringLiteral("primul octet (%1) nu arata o versiune dBase")
                           .arg(QString::asprintf("0x%02X", fixed[0])));
    const int headerLength = readU16(fixed + 8);
    recordLength = readU16(fixed + 10);
    const std::uint32_t declaredCount = readU32(fixed + 4);

    if (headerLength < fileHeaderSize + descriptorSize + 1)
        damaged(path, QStringLiteral("lungimea antetului (%1 octeti) nu ajunge pentru "
                                     "descrierea a cel putin unui camp")
                          .arg(headerLength));
    // Read what there is of the header, so that a header length that runs past the end of the
    // file but disagrees with the descriptors is reported as the disagreement it is.
    const int available = int(std::min<std::int64_t>(size, headerLength));
    header.resize(available);
    if (file.readAt(0, header.data(), available) != available)
        notDbase(path, QStringLiteral("antetul este trunchiat"));
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());

    const Layout* layout = &layouts.first();
    DescriptorScan found = scan(*layout, bytes, available, headerLength);
    for (const Layout& other : layouts) {
        const DescriptorScan attempt = scan(other, bytes, available, headerLength);
        if (attempt.agrees) {
            layout = &other;
            found = attempt;
            break;
        }
    }
    if (found.terminatorAt >= available && available < headerLength)
        notDbase(path, QStringLiteral("antetul este trunchiat (are %1 din %2 octeti)")
                           .arg(size)
                           .arg(headerLength));
    if (!found.agrees)
        damaged(path, QStringLiteral("lungimea antetului (%1 octeti) nu corespunde "
                                     "descrierilor de campuri")
                          .arg(headerLength));
    if (available < headerLength)
        notDbase(path, QStringLiteral("antetul este trunchiat (are %1 din %2 octeti)")
                           .arg(size)
                           .arg(headerLength));
    const int fieldCount =
        (found.terminatorAt - layout->descriptorsStart) / layout->descriptorLength;

    QSet<QString> names;
    int offset = 1;
    for (int i = 0; i < fieldCount; ++i) {
        const unsigned char* d = bytes + layout->descriptorsStart + i * layout->descriptorLength;
        int nameLength = 0;
        while (nameLength < layout->nameLength && d[nameLength] != 0)
            ++nameLength;
        FieldDescriptor field;
        field.name =
            QString::fromLatin1(reinterpret_cast<const char*>(d), nameLength).trimmed().toUpper();
        const char type = static_cast<char>(d[layout->typeAt]);
        field.length = d[layout->lengthAt];
        field.decimals = d[layout->decimalsAt];
        if (field.name.isEmpty())
            damaged(path, QStringLiteral("campul %1 nu are nume").arg(i + 1));
        if (!isKnownType(type))
            throw StoreError(
                QStringLiteral("Tabela %1: campul %2 are tipul %3, pe care programul nu il "
                               "poate citi.")
                    .arg(quotedTableName(path), field.name, typeText(type)));
        field.type = static_cast<FieldType>(type);
        if (field.type == FieldType::Character || field.type == FieldType::Date ||
            field.type == FieldType::Logical)
            field.decimals = 0;
        if (!lengthFits(field.type, field.length, field.decimals))
            damaged(path, QStringLiteral("campul %1 de tip %2 are lungimea %3,%4, care nu este "
                                         "posibila")
                              .arg(field.name, typeText(type))
                              .arg(field.length)
                              .arg(field.decimals));
        if (names.contains(field.name))
            damaged(path, QStringLiteral("campul %1 apare de doua ori").arg(field.name));
        names.insert(field.name);
        field.offset = offset;
        offset += field.length;
        fields.append(field);
    }
    if (recordLength != offset)
        damaged(path, QStringLiteral("lungimea inregistrarii (%1 octeti) nu este suma "
                                     "lungimilor campurilor plus unu (%2)")
                          .arg(recordLength)
                          .arg(offset));
    const std::int64_t room = (size - headerLength) / recordLength;
    if (declaredCount > room)
        damaged(path, QStringLiteral("antetul numara %1 inregistrari, dar fisierul cuprinde "
                                     "doar %2")
                          .arg(declaredCount)
                          .arg(room));
    recordCount = declaredCount;
}

// A writer that counted from the header would leave records beyond the count unseen, and a
// pack would drop them: a table whose file holds more whole records than its header counts is
// left as it is.
void DbfFile::State::checkNothingUncounted() const {
    const std::int64_t whole = (file.size() - header.size()) / recordLength;
    if (whole > recordCount)
        throw StoreError(QStringLiteral("Tabela %1 cuprinde %2 inregistrari intregi, dar antetul "
                                        "ei numara doar %3; nu poate fi scrisa sau compactata "
                                        "pana nu este reparata.")
                             .arg(quotedTableName(path))
                             .arg(whole)
                             .arg(recordCount));
}

bool DbfFile::State::holdsDeletedRecord() const {
    const std::int64_t perBlock = std::max<std::int64_t>(1, readBlockBytes / recordLength);
    std::unique_ptr<char[]> block(new char[size_t(perBlock * recordLength)]);
    for (std::uint32_t first = 0; first < recordCount;) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::int64_t>(perBlock, recordCount - first));
        const std::int64_t want = std::int64_t(n) * recordLength;
        if (file.readAt(recordOffset(first), block.get(), want) != want)
            damaged(path, QStringLiteral("fisierul s-a scurtat in timpul citirii"));
        for (std::uint32_t i = 0; i < n; ++i)
            if (block[size_t(i) * size_t(recordLength)] == '*')
                return true;
        first += n;
    }
    return false;
}

void DbfFile::create(const QString& path, QList<FieldDescriptor> fields) {
    const auto refuse = [&](const QString& why) {
        throw StoreError(
            QStringLiteral("Tabela %1 nu poate fi creata: %2.").arg(quotedTableName(path), why));
    };
    if (fields.isEmpty())
        refuse(QStringLiteral("nu are niciun camp"));
    if (platform::files::existsIgnoringCase(path))
        refuse(QStringLiteral("exista deja un fisier cu acest nume"));

    QSet<QString> names;
    int offset = 1;
    for (FieldDescriptor& field : fields) {
        field.name = field.name.toUpper();
        const bool nameOk =
            !field.name.isEmpty() && field.name.size() <= 10 && field.name[0].isLetter() &&
            std::all_of(field.name.begin(), field.name.end(), [](QChar c) {
                return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
            });
        if (!nameOk)
            refuse(QStringLiteral("numele de camp \"%1\" nu este valid (cel mult 10 litere, "
                                  "cifre sau _, incepand cu o litera)")
                       .arg(field.name));
        if (names.contains(field.name))
            refuse(QStringLiteral("campul %1 apare de doua ori").arg(field.name));
        names.insert(field.name);
        if (field.type == FieldType::Date)
            field.length = 8;
        if (field.type == FieldType::Character)
            field.decimals = 0;
        const bool writable = field.type == FieldType::Character ||
                              field.type == FieldType::Numeric || field.type == FieldType::Date;
        if (!writable)
            refuse(QStringLiteral("campul %1 are un tip pe care programul nu il scrie")
                       .arg(field.name));
        const bool fits = field.type == FieldType::Character
                              ? field.length >= 1 && field.length <= 254
                              : lengthFits(field.type, field.length, field.decimals);
        if (!fits)
            refuse(QStringLiteral("campul %1 nu poate avea lungimea %2,%3")
                       .arg(field.name)
                       .arg(field.length)
                       .arg(field.decimals));
        field.offset = offset;
        offset += field.length;
    }
    const qsizetype headerLength = fileHeaderSize + descriptorSize * fields.size() + 1;
    if (offset > 0xFFFF || headerLength > 0xFFFF)
        refuse(QStringLiteral("inregistrarea ar fi prea lunga"));

    QByteArray bytes(headerLength + 1, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    p[0] = 0x03;
    putDateAndCount(p + 1, 0);
    p[8] = static_cast<unsigned char>(headerLength);
    p[9] = static_cast<unsigned char>(headerLength >> 8);
    p[10] = static_cast<unsigned char>(offset);
    p[11] = static_cast<unsigned char>(offset >> 8);
    p[28] = 0; // no production index: the program makes none
    p[29] = languageDriver1250;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        unsigned char* d = p + fileHeaderSize + descriptorSize * i;
        const QByteArray name = fields[i].name.toLatin1();
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = static_cast<unsigned char>(fields[i].type);
        d[16] = static_cast<unsigned char>(fields[i].length);
        d[17] = static_cast<unsigned char>(fields[i].decimals);
    }
    p[headerLength - 1] = headerTerminator;
    p[headerLength] = endOfFile;

    OsFile file = OsFile::createNew(path);
    try {
        file.writeAt(0, bytes.constData(), bytes.size());
        file.syncAll();
        OsFile::syncFolderOf(path);
    } catch (...) {
        file.close();
        OsFile::removeQuietly(path);
        throw;
    }
}

DbfFile DbfFile::open(const QString& path, Access access) {
    // A restore of the table's folder that was cut short is settled first: until then the
    // folder may hold old and new files side by side.
    finishInterruptedReplacement(QFileInfo(path).absolutePath());
    auto state = std::make_unique<State>();
    state->path = platform::files::resolveIgnoringCase(path);
    state->access = access;
    const bool writing = access != Access::Shared;
    const bool alone = access == Access::Exclusive;
    // A pack elsewhere may rename a new file over the one just opened, before its locks are
    // taken; they then hold a file that no longer has the name, and the open starts over.
    for (int attempt = 0;; ++attempt) {
        state->file = OsFile::openExisting(state->path);
        if (writing)
            state->checkWriting();
        if (alone) {
            state->takePresenceOfReadersHere();
            if (!state->file.tryLock(LockByte::Presence, true))
                throw TableHeldError(QStringLiteral("Tabela %1 este folosita de alt program; "
                                                    "nu poate fi deschisa exclusiv.")
                                         .arg(quotedTableName(state->path)));
        } else if (!lockWaiting(state->file, LockByte::Presence, false)) {
            throw heldBy(state->path, "o are deschisa exclusiv");
        }
        if (writing && !lockWaiting(state->file, LockByte::Write, true))
            throw heldBy(state->path, "o scrie acum");
        if (!state->file.isStillAt(state->path) && attempt < 10)
            continue;
        break;
    }
    if (writing) {
        // A write that did not finish left its journal: the table is put back first. Only the
        // holder of the write lock keeps a journal, so one found now is a leftover.
        if (Journal::existsFor(state->path)) {
            const ChangeLock changing(state->file, state->path);
            Journal::rollBack(state->file);
        }
        // Only a pack under the write lock writes this name: one found now was left behind.
        const QString packTemporary = state->path + packSuffix;
        if (QFileInfo::exists(packTemporary))
            OsFile::removeQuietly(packTemporary);
        state->parseHeader();
        state->checkNothingUncounted();
        state->mark = state->markOnDisk();
    } else {
        // Under the read lock, so that the header read is one state of the table.
        state->lockForReading();
        const auto done = qScopeGuard([&] { state->file.unlock(LockByte::Read); });
        state->parseHeader();
        state->mark = state->markOnDisk();
    }
    if (!writing) {
        const std::lock_guard lock(openFilesMutex);
        state->holdsPresence = true;
        readers.push_back(state.get());
    }
    return DbfFile(std::move(state));
}

void DbfFile::setLockWait(std::chrono::milliseconds wait) {
    lockWaitMilliseconds = std::max<std::int64_t>(0, wait.count());
}

DbfFile::DbfFile(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
DbfFile::DbfFile(DbfFile&&) noexcept = default;
DbfFile& DbfFile::operator=(DbfFile&&) noexcept = default;
DbfFile::~DbfFile() = default;

const QString& DbfFile::path() const {
    return state_->path;
}
const QList<FieldDescriptor>& DbfFile::fields() const {
    return state_->fields;
}
int DbfFile::fieldIndex(QStringView name) const {
    for (qsizetype i = 0; i < state_->fields.size(); ++i)
        if (QStringView(state_->fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
int DbfFile::recordLength() const {
    return state_->recordLength;
}
int DbfFile::headerLength() const {
    return int(state_->header.size());
}
std::uint32_t DbfFile::recordCount() const {
    return state_->recordCount;
}
unsigned char DbfFile::productionIndexFlag() const {
    return static_cast<unsigned char>(state_->header[28]);
}
unsigned char DbfFile::languageDriver() const {
    return static_cast<unsigned char>(state_->header[29]);
}

void DbfFile::forEachRecord(
    const std::function<void(std::uint32_t recordNumber, const char* bytes)>& visit) const {
    State& s = *state_;
    const Reading reading(*this, true);
    if (s.access != Access::Shared)
        s.refreshCount();
    const std::int64_t perBlock = std::max<std::int64_t>(1, readBlockBytes / s.recordLength);
    const std::int64_t blockRecords = std::min<std::int64_t>(perBlock, s.recordCount);
    if (blockRecords == 0)
        return;
    std::unique_ptr<char[]> buffer(new char[size_t(blockRecords * s.recordLength)]);
    const std::uint32_t count = s.recordCount;
    for (std::uint32_t first = 0; first < count;) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::int64_t>(blockRecords, count - first));
        const std::int64_t want = std::int64_t(n) * s.recordLength;
        if (s.file.readAt(s.recordOffset(first), buffer.get(), want) != want)
            damaged(s.path, QStringLiteral("fisierul s-a scurtat in timpul citirii"));
        for (std::uint32_t i = 0; i < n; ++i)
            visit(first + i, buffer.get() + std::int64_t(i) * s.recordLength);
        first += n;
    }
}

QByteArray DbfFile::readRecord(std::uint32_t recordNumber) const {
    State& s = *state_;
    const Reading reading(*this, false);
    s.checkRecordNumber(recordNumber);
    QByteArray record(s.recordLength, Qt::Uninitialized);
    if (s.file.readAt(s.recordOffset(recordNumber), record.data(), s.recordLength) !=
        s.recordLength)
        damaged(s.path, QStringLiteral("fisierul s-a scurtat in timpul citirii"));
    return record;
}

std::uint32_t DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const {
    const State& s = *state_;
    const Reading reading(*this, false);
    const std::int64_t got =
        s.file.readAt(s.recordOffset(first), buffer, std::int64_t(count) * s.recordLength);
    return static_cast<std::uint32_t>(got / s.recordLength);
}

bool DbfFile::hasChanged() const {
    try {
        const Reading reading(*this, false);
        return false;
    } catch (const TableChangedError&) {
        return true;
    }
}

void DbfFile::appendRecord(const QByteArray& record) {
    state_->checkRecordSize(record.size());
    appendRecords(record);
}

void DbfFile::appendRecords(QByteArrayView records) {
    State& s = *state_;
    if (records.isEmpty())
        return;
    if (records.size() % s.recordLength != 0)
        s.checkRecordSize(records.size() % s.recordLength);
    const std::int64_t added = records.size() / s.recordLength;
    s.refreshCount();
    if (s.recordCount + added > 0xFFFFFFFFLL)
        throw StoreError(QStringLiteral("Tabela %1 nu mai poate primi inregistrari.")
                             .arg(quotedTableName(s.path)));
    s.checkWriting();
    const std::int64_t at = s.recordOffset(s.recordCount);
    const std::int64_t size = s.file.size();
    const ChangeLock changing(s.file, s.path);
    // The journal keeps the header's date and counts and whatever follows the last record (the
    // end-of-file byte), and the table's length, so that a roll-back also removes the records
    // that an interrupted insert wrote past the count.
    Journal journal(s.file, size);
    journal.save(1, changedHeaderBytes - 1);
    journal.save(at, size - at);
    const auto count = static_cast<std::uint32_t>(s.recordCount + added);
    s.underJournal(journal, [&] {
        s.file.writeAt(at, records.data(), records.size());
        s.file.writeAt(at + records.size(), &endOfFile, 1);
        s.writeDateAndCount(count);
    });
    s.recordCount = count;
}

void DbfFile::rewriteRecord(std::uint32_t recordNumber, const QByteArray& record) {
    state_->checkRecordSize(record.size());
    changeRecords({recordNumber},
                  [&](char* bytes) { std::memcpy(bytes, record.constData(), record.size()); });
}

void DbfFile::markDeleted(std::uint32_t recordNumber) {
    changeRecords({recordNumber}, [](char* bytes) { bytes[0] = '*'; });
}

void DbfFile::changeRecords(const QList<std::uint32_t>& recordNumbers,
                            const std::function<void(char* record)>& change) {
    State& s = *state_;
    for (std::uint32_t number : recordNumbers)
        s.checkRecordNumber(number);
    if (recordNumbers.isEmpty())
        return;
    s.checkWriting();
    // In file order, a block of records at a time: a statement that reaches a tenth of a city
    // reads and writes the table in large pieces, not with two calls a record. A run holds the
    // records that a block can span and that stand close enough together that the unchanged
    // ones between them, written back as they were read, cost less than a call each.
    std::vector<std::uint32_t> numbers(recordNumbers.begin(), recordNumbers.end());
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const std::int64_t perBlock = std::max<std::int64_t>(1, readBlockBytes / s.recordLength);
    const std::int64_t closeEnough = std::max<std::int64_t>(1, 64 * 1024 / s.recordLength);
    std::unique_ptr<char[]> block(new char[size_t(perBlock * s.recordLength)]);
    const auto forEachRun = [&](const auto& visit) {
        for (size_t i = 0; i < numbers.size();) {
            size_t j = i + 1;
            while (j < numbers.size() && numbers[j] - numbers[i] < perBlock &&
                   numbers[j] - numbers[j - 1] <= closeEnough)
                ++j;
            const std::uint32_t first = numbers[i];
            const std::int64_t bytes = std::int64_t(numbers[j - 1] - first + 1) * s.recordLength;
            if (s.file.readAt(s.recordOffset(first), block.get(), bytes) != bytes)
                damaged(s.path, QStringLiteral("fisierul s-a scurtat in timpul citirii"));
            visit(first, bytes, i, j);
            i = j;
        }
    };
    const auto recordIn = [&](std::uint32_t first, size_t k) {
        return block.get() + std::int64_t(numbers[k] - first) * s.recordLength;
    };

    const ChangeLock changing(s.file, s.path);
    Journal journal(s.file, s.file.size());
    journal.save(1, changedHeaderBytes - 1);
    forEachRun([&](std::uint32_t first, std::int64_t, size_t i, size_t j) {
        for (size_t k = i; k < j; ++k)
            journal.save(s.recordOffset(numbers[k]), recordIn(first, k), s.recordLength);
    });
    s.underJournal(journal, [&] {
        forEachRun([&](std::uint32_t first, std::int64_t bytes, size_t i, size_t j) {
            for (size_t k = i; k < j; ++k) {
                change(recordIn(first, k));
            }
            s.file.writeAt(s.recordOffset(first), block.get(), bytes);
        });
        s.writeDateAndCount(s.recordCount);
    });
}

void DbfFile::pack() {
    State& s = *state_;
    if (s.access != Access::Exclusive)
        throw StoreError(
            QStringLiteral("Tabela %1 trebuie deschisa exclusiv pentru a fi compactata.")
                .arg(quotedTableName(s.path)));
    s.checkWriting();
    // Packed, such a table would be the same table: it is left as it is, neither rewritten nor
    // synced. A production index to drop still takes the whole pack.
    if (s.header[productionIndexOffset] == 0 && !s.holdsDeletedRecord())
        return;
    const auto step = [](testing::PackStep at) {
        if (testing::packStepHook)
            testing::packStepHook(at);
    };

    // Only a pack holding the write lock writes this name, so one found now was left by a pack
    // that did not finish.
    const QString temporary = s.path + packSuffix;
    OsFile::removeQuietly(temporary);
    OsFile out = OsFile::createNew(temporary);
    QByteArray header = s.header;
    std::uint32_t kept = 0;
    bool indexed = false;
    try {
        // The new file is the pack's alone from the moment it takes the table's name.
        if (!out.tryLock(LockByte::Presence, true) || !out.tryLock(LockByte::Write, true))
            throw StoreError(QStringLiteral("Tabela %1 nu poate fi compactata: fisierul nou %2 "
                                            "este folosit de alt program.")
                                 .arg(quotedTableName(s.path), quotedTableName(temporary)));
        out.copyPermissionsFrom(s.file);
        step(testing::PackStep::TempCreated);

        s.file.readAt(0, header.data(), header.size()); // as on disk, whatever a peer stamped
        indexed = header[productionIndexOffset] != 0;
        header[productionIndexOffset] = 0;
        out.writeAt(0, header.constData(), header.size());

        const std::int64_t perBlock = std::max<std::int64_t>(1, readBlockBytes / s.recordLength);
        std::unique_ptr<char[]> in(new char[size_t(perBlock * s.recordLength)]);
        std::unique_ptr<char[]> live(new char[size_t(perBlock * s.recordLength)]);
        std::int64_t writeAt = header.size();
        for (std::uint32_t first = 0; first < s.recordCount;) {
            const auto n =
                static_cast<std::uint32_t>(std::min<std::int64_t>(perBlock, s.recordCount - first));
            const std::int64_t want = std::int64_t(n) * s.recordLength;
            if (s.file.readAt(s.recordOffset(first), in.get(), want) != want)
                damaged(s.path, QStringLiteral("fisierul s-a scurtat in timpul compactarii"));
            std::int64_t liveBytes = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const char* record = in.get() + std::int64_t(i) * s.recordLength;
                if (record[0] == '*')
                    continue;
                std::memcpy(live.get() + liveBytes, record, size_t(s.recordLength));
                liveBytes += s.recordLength;
            }
            out.writeAt(writeAt, live.get(), liveBytes);
            writeAt += liveBytes;
            kept += static_cast<std::uint32_t>(liveBytes / s.recordLength);
            first += n;
            step(testing::PackStep::BlockWritten);
        }
        out.writeAt(writeAt, &endOfFile, 1);
        auto* h = reinterpret_cast<unsigned char*>(header.data());
        stampChange(h, kept);
        out.writeAt(1, h + 1, changedHeaderBytes - 1);
        out.syncAll();
        step(testing::PackStep::TempSynced);
    } catch (...) {
        out.close();
        OsFile::removeQuietly(temporary);
        throw;
    }
#ifdef Q_OS_WIN
    s.file.close(); // Windows replaces no file that is open here
#endif
    OsFile::replace(temporary, s.path);
    step(testing::PackStep::Renamed);
    out.setPath(s.path);
    s.file = std::move(out);
    {
        // This process's readers keep the old file, which nothing writes any more, until they
        // notice that the name now stands for another.
        const std::lock_guard lock(openFilesMutex);
        s.returnPresenceToReadersLocked();
    }
    s.header = std::move(header);
    s.recordCount = kept;
    if (indexed)
        deleteProductionIndexFile(s.path);
    // The packed table has its name: the pack is done, whatever the disk says now.
    try {
        OsFile::syncFolderOf(s.path);
    } catch (const StoreError&) {
        throw UnconfirmedWriteError(
            QStringLiteral("Tabela %1 a fost compactata, dar discul nu a confirmat scrierea: %2. "
                           "Verificati discul.")
                .arg(quotedTableName(s.path), detail::lastErrorText()));
    }
}

bool DbfFile::isWorkFile(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".jurnal"), Qt::CaseInsensitive) ||
           fileName.endsWith(packSuffix, Qt::CaseInsensitive);
}

void DbfFile::finishInterruptedWrite(const QString& path) {
    if (Journal::existsFor(platform::files::resolveIgnoringCase(path)))
        (void)open(path, Access::Shared);
}

QByteArray DbfFile::blankRecord() const {
    return QByteArray(state_->recordLength, ' ');
}

} // namespace norvix::store
