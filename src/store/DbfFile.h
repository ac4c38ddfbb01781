#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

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
// An open file holds a lock for its lifetime: shared for Shared, exclusive for Exclusive; an
// open fails at once when another process holds a conflicting lock. Only an Exclusive open
// writes. An Exclusive open holds, for as long as it is open, the shared locks of this
// process's own readers of the same table instead of failing on them, and what those readers
// read stays the table as they opened it: a pack leaves them the old file, which nobody writes
// again, and a record changed in place here reads on for them as it was.
//
// Every write is all or nothing, and returns only when its bytes are on disk: what it will
// overwrite goes first to a rollback journal beside the table (see Journal.h). Whoever opens
// the table next, reader or writer, finds the journal of a write that did not finish and puts
// the table back as it was before going on. An Exclusive open also refuses a table whose file
// holds more whole records than its header counts, since a write or a pack would lose them.
// The first write or pack drops the production index that another program may have given the
// table (header byte 28 cleared, its ".mdx" deleted): it would no longer match the rows.
class DbfFile {
public:
    enum class Access { Shared, Exclusive };

    static constexpr unsigned char languageDriver1250 = 0xC8;

    // Creates an empty table; fails when the file exists. Offsets in `fields` are computed.
    static void create(const QString& path, QList<FieldDescriptor> fields);

    // The file name is matched without regard to case, as on Windows: the table is created as
    // "Om.DBF" and opened as "Om.dbf".
    static DbfFile open(const QString& path, Access access);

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

    // Calls `visit(recordNumber, bytes)` for each record in file order, deleted ones included
    // (bytes[0] is '*' for those), reading the file sequentially in large blocks. `bytes` is
    // valid only during the call.
    void forEachRecord(
        const std::function<void(std::uint32_t recordNumber, const char* bytes)>& visit) const;

    QByteArray readRecord(std::uint32_t recordNumber) const;
    // Reads up to `count` whole records from `first` on into `buffer`, as far as the file now
    // reaches; returns how many it read. A file shortened under a reader gives fewer, never an
    // error.
    std::uint32_t readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;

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

private:
    explicit DbfFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace norvix::store
