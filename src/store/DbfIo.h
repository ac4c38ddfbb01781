#pragma once

#include <QString>

#include <cstdint>

// The operating system's file calls that the table file needs: positioned reads and writes,
// syncs, byte-range locks that never wait, and an atomic replace. Failures throw StoreError with
// the table's path and the reason in the clerk's words.
namespace norvix::store::detail {

// The bytes whose locks share a table between programs, on one computer or over a network
// share: they stand far beyond the end of any table, where no read or write reaches, since a
// Windows lock bars the bytes it covers to every other handle. The locks belong to one open
// file (POSIX open file description locks, Windows handles): two opens in one process exclude
// each other as two programs do, and a process that dies leaves no lock behind.
enum class LockByte : int {
    Presence = 0, // shared by every open of the table; exclusive only for a pack
    Write = 1,    // exclusive for a write statement or a pack, journal included
    Gate = 2,     // exclusive while a writer waits for the readers of the moment to finish
    Read = 3,     // shared while records are read; exclusive while a writer changes the file
};

class OsFile {
public:
    OsFile() = default;
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    ~OsFile();

    // For reading and writing, or for reading only where writing is not permitted.
    static OsFile openExisting(const QString& path);
    // Fails when anything, a link included, already has that name.
    static OsFile createNew(const QString& path);

    bool isOpen() const;
    bool writable() const { return writable_; }
    const QString& path() const { return path_; }
    // After a rename: the name that messages give.
    void setPath(const QString& path) { path_ = path; }

    // Takes the lock on `byte` without waiting; false when another holder prevents it.
    bool tryLock(LockByte byte, bool exclusive);
    void unlock(LockByte byte) noexcept;
    // Whether both are open on the same file, whatever names they were opened by.
    bool isSameFileAs(const OsFile& other) const;
    // False once the path names another file than the one open here (a pack replaced it).
    bool isStillAt(const QString& path) const;
    // Gives the file the permissions of `other`, so that a replacement looks like the original.
    void copyPermissionsFrom(const OsFile& other);

    std::int64_t size() const;
    // Reads up to `length` bytes; returns how many there were before the end of the file.
    std::int64_t readAt(std::int64_t offset, void* buffer, std::int64_t length) const;
    void writeAt(std::int64_t offset, const void* data, std::int64_t length);
    void truncate(std::int64_t size);
    void syncData();
    void syncAll();
    void close() noexcept;

    static void replace(const QString& from, const QString& to);
    static void syncFolderOf(const QString& path);
    static void removeQuietly(const QString& path) noexcept;
    // Removes the file, throwing when it cannot; a file that is already gone is no failure.
    static void remove(const QString& path);

private:
    [[noreturn]] void fail(const char* action) const;

    QString path_;
    bool writable_ = false;
#ifdef Q_OS_WIN
    void* handle_ = reinterpret_cast<void*>(-1);
#else
    int fd_ = -1;
#endif
};

// The reason behind the last failed system call, for a message.
QString lastErrorText();

// A table's path as messages name it: in the system's separators, between double quotes.
QString quotedTableName(const QString& path);

} // namespace norvix::store::detail
