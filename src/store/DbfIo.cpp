/*
 * Each OsFile owns one system handle, and a Windows half and a POSIX half give the same methods. A
 * failed call leaves its reason in the system's last error, and fail() turns that into a
 * StoreError, so fail() has to follow the failed call directly. The static functions have no open
 * file and fill an empty OsFile with a path only to reach fail(). Reads and writes carry their own
 * offsets and loop over partial results. Writes may stay in the system's cache until syncData() or
 * syncAll(), and on POSIX a changed name also needs syncFolderOf().
 */
#include "DbfIo.h"

#include "DbfTesting.h"
#include "StoreError.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvix::store::detail {

namespace {

// Runs before the system call, not after it, so a hook that stops the process leaves the disk as
// it was before that step. The hook is null unless a test sets it.
void changing(const char* call) {
    if (testing::systemCallHook)
        testing::systemCallHook(call);
}

} // namespace

QString quotedTableName(const QString& path) {
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

#ifdef Q_OS_WIN

// Groups codes that mean the same to the user. A code outside the groups is shown as its number,
// so that no failure goes without a reason.
QString lastErrorText() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("fisierul nu exista");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("accesul este interzis");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return QStringLiteral("fisierul exista deja");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("discul este plin");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("discul este protejat la scriere");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("fisierul este folosit de alt program");
    default:
        return QStringLiteral("eroarea de sistem %1").arg(GetLastError());
    }
}

#else

QString lastErrorText() {
    return platform::systemErrorText(errno);
}

#endif

// Reads the last error itself, so a caller must not make another system call between the failure
// and this one. Where the code itself refuses, as writeAt() and openExisting() do on POSIX, it
// sets errno first. It does not return, which is why callers have no return statement after it.
void OsFile::fail(const char* action) const {
    throw StoreError(QStringLiteral("Tabela %1 nu poate fi %2: %3.")
                         .arg(quotedTableName(path_), QLatin1String(action), lastErrorText()));
}

// The source is left with the invalid handle, so its destructor closes nothing and the handle
// keeps a single owner. Locks belong to the open file, so they move along with it.
OsFile::OsFile(OsFile&& other) noexcept
    : path_(std::move(other.path_))
    , writable_(other.writable_) {
#ifdef Q_OS_WIN
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
#else
    fd_ = std::exchange(other.fd_, -1);
#endif
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
    // Without this test a self-assignment would close the handle that it is about to keep.
    if (this != &other) {
        // Closes the file held so far, which also gives up the locks taken through it.
        close();
        path_ = std::move(other.path_);
        writable_ = other.writable_;
#ifdef Q_OS_WIN
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
#else
        fd_ = std::exchange(other.fd_, -1);
#endif
    }
    return *this;
}

OsFile::~OsFile() {
    close();
}

#ifdef Q_OS_WIN

namespace {

// Sharing is wide open on purpose: who may read or write at a given moment is decided by the byte
// locks, not by the open. The converted path is a temporary that lives until CreateFileW returns,
// so its pointer stays valid for the call.
HANDLE openHandle(const QString& path, DWORD access, DWORD disposition) {
    // FILE_SHARE_DELETE lets a pack rename its new file over one that a reader holds open.
    return CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                       access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

OsFile OsFile::openExisting(const QString& path) {
    OsFile file;
    file.path_ = path;
    file.handle_ = openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    file.writable_ = file.handle_ != INVALID_HANDLE_VALUE;
    // Only a denied access is tried again for reading. Any other error, such as a missing file,
    // goes straight to the message. writable_ stays false after the second open, which is how a
    // caller learns that it can only read.
    if (!file.writable_ && GetLastError() == ERROR_ACCESS_DENIED)
        file.handle_ = openHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (file.handle_ == INVALID_HANDLE_VALUE)
        file.fail("deschisa");
    return file;
}

OsFile OsFile::createNew(const QString& path) {
    OsFile file;
    file.path_ = path;
    changing("create");
    // CREATE_NEW makes the test for an existing file and the creation one step, so two programs
    // cannot both create the same name.
    file.handle_ = openHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file.handle_ == INVALID_HANDLE_VALUE)
        file.fail("creata");
    file.writable_ = true;
    return file;
}

bool OsFile::isOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

namespace {

// The two halves make one 64-bit offset, 0x7FFFFFFFFFFFFFF0 plus the lock's number: Gate, number
// 2, stands at 0x7FFFFFFFFFFFFFF2. The POSIX half computes the same places, and the highest still
// fits a signed 64-bit offset.
OVERLAPPED lockPlace(LockByte byte) {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFF0u + DWORD(byte);
    at.OffsetHigh = 0x7FFFFFFF;
    return at;
}

} // namespace

bool OsFile::tryLock(LockByte byte, bool exclusive) {
    OVERLAPPED at = lockPlace(byte);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle_, flags, 0, 1, 0, &at))
        return true;
    // These two codes mean that another holder is in the way, the expected answer while a caller
    // waits. Anything else is a real failure and throws.
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
        return false;
    fail("blocata");
}

void OsFile::unlock(LockByte byte) noexcept {
    OVERLAPPED at = lockPlace(byte);
    UnlockFileEx(handle_, 0, 1, 0, &at);
}

// The volume's serial number and the 64-bit file index together identify a file. When either query
// fails the answer is false, as for two different files.
bool OsFile::isSameFileAs(const OsFile& other) const {
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    return GetFileInformationByHandle(handle_, &mine) &&
           GetFileInformationByHandle(other.handle_, &theirs) &&
           mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
           mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
}

bool OsFile::isStillAt(const QString& path) const {
    // Asking only for the attributes lets this open succeed without the right to read or write the
    // data. The handle stays open until both identities are compared, so the file's index cannot
    // pass to another file meanwhile.
    const HANDLE named = openHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    const bool same =
        GetFileInformationByHandle(handle_, &mine) && GetFileInformationByHandle(named, &theirs) &&
        mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
        mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
    CloseHandle(named);
    return same;
}

// On Windows the new file simply keeps the permissions it was created with.
void OsFile::copyPermissionsFrom(const OsFile&) {}

std::int64_t OsFile::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size))
        fail("citita");
    return size.QuadPart;
}

std::int64_t OsFile::readAt(std::int64_t offset, void* buffer, std::int64_t length) const {
    std::int64_t done = 0;
    while (done < length) {
        OVERLAPPED at{};
        const std::int64_t position = offset + done;
        // Windows takes the position as two 32-bit halves: position 0x100000010 becomes Offset
        // 0x10 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        // ReadFile counts in 32 bits, so a long read goes in pieces of at most 1 GiB: 2.5 GiB
        // takes pieces of 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(length - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(buffer) + done, chunk, &got, &at)) {
            // A positioned read that starts at or past the end reports this error instead of zero
            // bytes. Both mean the end of the file, and the caller gets the smaller count.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail("citita");
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void OsFile::writeAt(std::int64_t offset, const void* data, std::int64_t length) {
    std::int64_t done = 0;
    while (done < length) {
        OVERLAPPED at{};
        const std::int64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(length - done, 1 << 30));
        DWORD put = 0;
        // Inside the loop, so that a test can also stop between two pieces of one long write.
        changing("write");
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, chunk, &put, &at))
            fail("scrisa");
        done += put;
    }
}

// Gives the new end as a value, where SetEndOfFile would cut at the handle's current position.
void OsFile::truncate(std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    changing("truncate");
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end))
        fail("scrisa");
}

void OsFile::syncData() {
    changing("sync");
    if (!FlushFileBuffers(handle_))
        fail("scrisa");
}

// FlushFileBuffers already writes the file's data and its metadata, so there is no lighter and
// heavier sync to tell apart here.
void OsFile::syncAll() {
    syncData();
}

void OsFile::close() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    // Marks the handle as gone, so that a close() followed by the destructor closes it once.
    handle_ = INVALID_HANDLE_VALUE;
}

void OsFile::replace(const QString& from, const QString& to) {
    const QString nativeFrom = QDir::toNativeSeparators(from);
    const QString nativeTo = QDir::toNativeSeparators(to);
    changing("rename");
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(nativeFrom.utf16()),
                     reinterpret_cast<const wchar_t*>(nativeTo.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The message names the target, which is the table the user knows, and not the file that
        // was to take its place.
        OsFile named;
        named.path_ = to;
        named.fail("inlocuita");
    }
}

void OsFile::syncFolderOf(const QString&) {
    // MOVEFILE_WRITE_THROUGH already waits for the rename to reach the disk.
}

// For removals whose failure may be ignored: the result is dropped. remove() is the one that
// reports.
void OsFile::removeQuietly(const QString& path) noexcept {
    changing("remove");
    DeleteFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
}

void OsFile::remove(const QString& path) {
    changing("remove");
    // Only a missing file counts as already removed. A missing folder gives another code,
    // ERROR_PATH_NOT_FOUND, and throws.
    if (!DeleteFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16())) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
        OsFile named;
        named.path_ = path;
        named.fail("stearsa");
    }
}

#else

OsFile OsFile::openExisting(const QString& path) {
    OsFile file;
    file.path_ = path;
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC matters for the locks as well: a started program that inherited the descriptor
    // would share the open file description and keep its locks alive after this process closed it.
    file.fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    file.writable_ = file.fd_ >= 0;
    // A refusal for lack of permission or on a read-only file system leads to a second try for
    // reading only. Other errors are reported as they are.
    if (!file.writable_ && (errno == EACCES || errno == EROFS || errno == EPERM))
        file.fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (file.fd_ < 0)
        file.fail("deschisa");
    struct stat info {};
    if (::fstat(file.fd_, &info) != 0)
        file.fail("deschisa");
    // A directory can be opened for reading, and a pipe or device may open too, but positioned
    // reads and locks make sense only on a regular file. No call has failed at this point, so
    // errno is set by hand for the message.
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        file.fail("deschisa");
    }
    return file;
}

OsFile OsFile::createNew(const QString& path) {
    OsFile file;
    file.path_ = path;
    changing("create");
    // O_EXCL together with O_CREAT refuses any existing name, a dangling link included, in one
    // step with the creation. The process's umask narrows the mode 0666.
    file.fd_ = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file.fd_ < 0)
        file.fail("creata");
    file.writable_ = true;
    return file;
}

bool OsFile::isOpen() const {
    return fd_ >= 0;
}

namespace {

// Locks of the open file description, not of the process: a second open in this process is
// refused as another program's would be, and closing one descriptor drops no lock of another.
struct flock lockPlace(LockByte byte, short type) {
    // The braces also zero l_pid, which the F_OFD_ commands require: with another value they fail
    // with EINVAL.
    struct flock place {};
    place.l_type = type;
    place.l_whence = SEEK_SET;
    place.l_start = off_t(0x7FFFFFFFFFFFFFF0LL + int(byte));
    place.l_len = 1;
    return place;
}

} // namespace

// An exclusive lock needs a descriptor open for writing, or the call fails and throws. A shared
// one works on a read-only table too. Asking again for a byte that this open already holds
// converts the lock instead of being refused.
bool OsFile::tryLock(LockByte byte, bool exclusive) {
    struct flock place = lockPlace(byte, exclusive ? F_WRLCK : F_RDLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &place) != 0) {
        // Either code can mean that another holder has the byte. Only a signal, EINTR, is worth
        // trying again at once.
        if (errno == EAGAIN || errno == EACCES)
            return false;
        if (errno != EINTR)
            fail("blocata");
    }
    return true;
}

void OsFile::unlock(LockByte byte) noexcept {
    struct flock place = lockPlace(byte, F_UNLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &place) != 0 && errno == EINTR) {
    }
}

bool OsFile::isSameFileAs(const OsFile& other) const {
    struct stat mine {};
    struct stat theirs {};
    if (::fstat(fd_, &mine) != 0 || ::fstat(other.fd_, &theirs) != 0)
        return false;
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool OsFile::isStillAt(const QString& path) const {
    struct stat mine {};
    struct stat named {};
    // stat() follows links, so a table reached through a link is compared by its target. While fd_
    // is open its inode number cannot pass to a new file, so equal numbers on one device mean the
    // same file.
    if (::fstat(fd_, &mine) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void OsFile::copyPermissionsFrom(const OsFile& other) {
    struct stat info {};
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    // A failure here is ignored: the file then keeps the mode it was created with.
    if (::fstat(other.fd_, &info) == 0)
        (void)::fchmod(fd_, info.st_mode & 07777);
}

std::int64_t OsFile::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        fail("citita");
    return info.st_size;
}

std::int64_t OsFile::readAt(std::int64_t offset, void* buffer, std::int64_t length) const {
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done,
                                    static_cast<size_t>(length - done), offset + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("citita");
        }
        // Zero bytes means the end of the file. A short read above zero only moves done on, and
        // the loop asks for the rest.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void OsFile::writeAt(std::int64_t offset, const void* data, std::int64_t length) {
    // The system would answer a write on a read-only descriptor with EBADF, a poor reason to show.
    // EACCES gives the message about permission instead.
    if (!writable_) {
        errno = EACCES;
        fail("scrisa");
    }
    std::int64_t done = 0;
    while (done < length) {
        changing("write");
        const ssize_t put = ::pwrite(fd_, static_cast<const char*>(data) + done,
                                     static_cast<size_t>(length - done), offset + done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail("scrisa");
        }
        done += put;
    }
}

void OsFile::truncate(std::int64_t size) {
    changing("truncate");
    while (::ftruncate(fd_, size) != 0) {
        if (errno != EINTR)
            fail("scrisa");
    }
}

// fdatasync() writes the data and what is needed to read it back, such as a new length, but may
// leave out the file times. syncAll() writes those too.
void OsFile::syncData() {
    changing("sync");
    if (::fdatasync(fd_) != 0)
        fail("scrisa");
}

void OsFile::syncAll() {
    changing("sync");
    if (::fsync(fd_) != 0)
        fail("scrisa");
}

void OsFile::close() noexcept {
    // Not repeated after EINTR: on Linux the descriptor is released all the same, and its number
    // may already belong to another open.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void OsFile::replace(const QString& from, const QString& to) {
    changing("rename");
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        OsFile named;
        named.path_ = to;
        named.fail("inlocuita");
    }
}

// A rename, creation or removal changes the folder, not the file, so syncing the file alone does
// not make the new name survive a power loss. Call this after the name has changed.
void OsFile::syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The hook runs only when the folder was opened. Otherwise errno still holds the reason for
    // the failed open and has to reach the message untouched.
    if (fd >= 0)
        changing("sync folder");
    if (fd < 0 || ::fsync(fd) != 0) {
        // Closing the folder may overwrite errno, so the reason is kept across it.
        const int saved = errno;
        if (fd >= 0)
            ::close(fd);
        errno = saved;
        OsFile named;
        named.path_ = path;
        named.fail("scrisa");
    }
    ::close(fd);
}

void OsFile::removeQuietly(const QString& path) noexcept {
    changing("remove");
    ::unlink(QFile::encodeName(path).constData());
}

void OsFile::remove(const QString& path) {
    changing("remove");
    // ENOENT covers both a file that is already gone and a missing folder, so neither throws here.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        OsFile named;
        named.path_ = path;
        named.fail("stearsa");
    }
}

#endif

} // namespace norvix::store::detail
