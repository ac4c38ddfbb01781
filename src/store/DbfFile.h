#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace norvix::store {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Date = 'D',
    Float = 'F',   // read only: written by other programs
    Logical = 'L', // read only: written by other programs
};

struct FieldDescriptor {
    QString name; // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int length = 0;   // bytes in the record
    int decimals = 0; // numeric fields only
    int offset = 0;   // of the field's first byte within the record; 0 is the deletion flag
};

// A dBase III table file. The header is checked when the file is opened: a file that is
// truncated, whose lengths disagree with its fields, whose record count runs past its end, or
// that is no dBase file gives a StoreError naming it, and nothing is written to it.
//
// Several programs share a table, on one computer or through a network share, by byte-range
// locks on the table file itself (no lock file that a crash could leave behind):
// - every open marks its presence with a shared lock that only a pack, which needs the table
//   alone, respects: an Exclusive open fails at once while any other open exists;
// - a Write open holds the write lock for its life, which is one statement: a second writer,
//   or a pack, waits for it;
// - a reader holds no lock between its reads. Each read (a pass over the table, or a few
//   records) takes the read lock, shared, for as long as it reads, and a writer takes it
//   exclusively only while the file's bytes change and its journal exists, so a read never
//   sees half a statement, and a writer waits for a read in progress, never for an open
//   reader. A writer waiting for the read lock goes before readers that come after it.
// A write stamps the change in the header (the date, the count, and a count of changes in
// bytes 16 to 19, which dBase keeps for its multi-user versions); a pack gives the table a new
// file. So an open's reads belong to the state of the table its last pass read, and a later
// read that finds the table in another state (another count of records or of changes, or the
// name standing for another file) throws TableChangedError and reads nothing: the caller
// opens the table again. A file shortened by a program that ignores the locks gives fewer
// records, never an error.
// A lock that does not come within the lock wait gives TableHeldError.
//
// Within this process two opens exclude each other as two programs do, but a pack does not
// fail on this process's own readers: it takes their presence for as long as it is open and
// leaves them the old file, which nobody writes again.
//
// Every write is all or nothing, and returns only when its bytes are on disk: what it will
// overwrite goes first to a rollback journal beside the table (see Journal.h). Whoever opens
// the table next, reader or writer, finds the journal of a write that did not finish and puts
// the table back as it was before going on. A Write or Exclusive open also refuses a table whose
// file holds more whole records than its header counts, since a write or a pack would lose
// them.
// The first write or pack drops the production index that another program may have given the
// table (header byte 28 cleared, its ".mdx" deleted): it would no longer match the rows.
class DbfFile {
    class Reading; // one read of a reader's open, under the read lock

public:
    // Shared reads; Write also writes records; Exclusive has the table alone and may pack it.
    enum class Access { Shared, Write, Exclusive };

    static constexpr unsigned char languageDriver1250 = 0xC8;

    // Creates an empty table; fails when the file exists. Offsets in `fields` are computed.
    static void create(const QString& path, QList<FieldDescriptor> fields);

    // The file name is matched without regard to case, as on Windows: the table is created as
    // "Om.DBF" and opened as "Om.dbf".
    static DbfFile open(const QString& path, Access access);

    // How long an open, a read or a write waits for a lock that another holds; 10 seconds
    // unless set. For the whole process.
    static void setLockWait(std::chrono::milliseconds wait);

    DbfFile(DbfFile&&) noexcept;
    DbfFile& operator=(DbfFile&&) noexcept;
    ~DbfFile();

    const QString& path() const;
    const QList<FieldDescriptor>& fields() const;
    int fieldIndex(QStringView name) const; // -1 when there is none; without regard to case
    int recordLength() const;
    int headerLength() const;
    std::uint32_t recordCount() const;
    unsigned char productionIndexFlag() const; // header byte 28
    unsigned char languageDriver() const;      // header byte 29

    // A pass over the table as it is now, which the reads of its lifetime share, on any thread:
    // the read lock is held until it ends, and recordCount() is the count of that state. The
    // reads of a reader's open belong to the state of its last pass.
    class ReadPass {
    public:
        // Fresh: the table as it is now. SameState: the state of the last pass still, or
        // TableChangedError: for a batch of reads of what that pass found.
        enum class Kind { Fresh, SameState };
        explicit ReadPass(const DbfFile& file, Kind kind = Kind::Fresh);
        ~ReadPass();
        ReadPass(const ReadPass&) = delete;
        ReadPass& operator=(const ReadPass&) = delete;

    private:
        std::unique_ptr<Reading> reading_;
    };

    // Calls `visit(recordNumber, bytes)` for each record in file order, deleted ones included
    // (bytes[0] is '*' for those), reading the file sequentially in large blocks, in one pass.
    // `bytes` is valid only during the call.
    void forEachRecord(
        const std::function<void(std::uint32_t recordNumber, const char* bytes)>& visit) const;

    // Reads of records of the state that the last pass read; outside a pass each takes the read
    // lock for itself, and throws TableChangedError when the table is no longer in that state.
    QByteArray readRecord(std::uint32_t recordNumber) const;
    // Reads up to `count` whole records from `first` on into `buffer`, as far as the file now
    // reaches; returns how many it read. A file shortened under a reader gives fewer, never an
    // error.
    std::uint32_t readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;

    // Whether the table is no longer in the state that the last pass read.
    bool hasChanged() const;

    // The record must be recordLength() bytes, flag byte included.
    void appendRecord(const QByteArray& record);
    // Several whole records at once, with one sync: for bulk loads.
    void appendRecords(QByteArrayView records);
    void rewriteRecord(std::uint32_t recordNumber, const QByteArray& record);
    void markDeleted(std::uint32_t recordNumber);
    // Lets `change` alter each of the records in place, then syncs once: a statement that
    // reaches many rows waits for the disk once, not once a row.
    void changeRecords(const QList<std::uint32_t>& recordNumbers,
                       const std::function<void(char* record)>& change);

    // Writes the live records to a new file beside this one, syncs it, and renames it over
    // this one, so that a crash at any moment leaves one whole table. Needs Exclusive access;
    // the file stays open and locked afterwards. The language driver is kept. A table that
    // holds no deleted record and no production index to drop is already packed: it is left
    // as it is, neither rewritten nor synced.
    void pack();

    // Whether `fileName` names a file that the engine keeps beside a table only while it changes
    // it: a rollback journal, or the new file of a pack. Such a file is never part of the data.
    static bool isWorkFile(const QString& fileName);

    // Puts the table back as it was before a write that did not finish, when one left its
    // journal; does nothing otherwise.
    static void finishInterruptedWrite(const QString& path);

    // A blank record with the flag byte ' '.
    QByteArray blankRecord() const;

    struct State; // the file's own, defined where it is read and written
    struct Mark;

private:
    explicit DbfFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace norvix::store
