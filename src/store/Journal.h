#pragma once

#include "DbfIo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The rollback journal that makes every change of a table all or nothing. Before the first
// byte of the table changes, the journal beside it holds the table's size and the original
// bytes of every place the change will write, synced with its name. Once the table is synced
// the journal is removed. A journal found later is the mark of a change that did not finish:
// putting its bytes back and cutting the table to its size gives the table as it was.
//
// A journal is written whole or not at all: it ends in a trailer with its length and a
// checksum, and one without a good trailer was cut short before the table was touched, so it
// is simply removed.
namespace norvix::store::detail {

class Journal {
public:
    // The journal's file beside a table: the table's name followed by ".jurnal".
    static QString pathFor(const QString& tablePath);

    // Whether a journal stands beside the table.
    static bool existsFor(const QString& tablePath);

    // Puts back what the journal beside `table` (open for writing and held exclusively) saved,
    // syncs the table and removes the journal. False when there was none or it was cut short.
    // Throws StoreError, leaving the journal, when the table cannot be rolled back.
    static bool rollBack(OsFile& table);

    // Starts the journal of a change to `table`, whose size is now `tableSize`.
    Journal(OsFile& table, std::int64_t tableSize);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Saves the table's bytes at [offset, offset + length) as they are now.
    void save(std::int64_t offset, std::int64_t length);
    // Saves bytes that the caller has already read from the table at `offset`.
    void save(std::int64_t offset, const char* bytes, std::int64_t length);

    // Puts the journal on disk, synced, with its name: only then may the table change.
    void seal();

    // The change is on disk: the journal goes. When it cannot, the change is rolled back, so
    // that a failure is never reported for a change that stays.
    void finish();

    // The change failed part way: the table is put back as it was, here and now. A failure of
    // that leaves the journal for the next open, which tries again.
    void abandon() noexcept;

private:
    void flushBuffer();

    OsFile& table_;
    QString path_;
    OsFile file_;
    QByteArray buffer_;
    std::int64_t written_ = 0;
    std::uint64_t checksum_;
    bool sealed_ = false;
    bool done_ = false;
};

} // namespace norvix::store::detail
