// A disk that is full below one folder, for the tests of norvix-cli: loaded into the program
// (LD_PRELOAD), it makes the writes to files below $NORVIX_FULL_DISK fail as a full disk does,
// with ENOSPC. With $NORVIX_FULL_DISK_ROOM set to a number of bytes, that many still go out
// first, as on a disk that fills part-way through a write: the write that crosses the limit
// is cut short, and every later one fails. With $NORVIX_FAIL_SYNC_AFTER_COMMIT set, writes go
// out, but the sync of the folder that follows a change's commit (a table's journal removed, a
// file renamed into place) fails once with EIO. Everything else is written as usual.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isOnTheFullDisk(int fd);

bool isFull(int fd) {
    return std::getenv("NORVIX_FAIL_SYNC_AFTER_COMMIT") == nullptr && isOnTheFullDisk(fd);
}

bool isOnTheFullDisk(int fd) {
    const char* folder = std::getenv("NORVIX_FULL_DISK");
    if (folder == nullptr || *folder == '\0')
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const size_t prefix = std::strlen(folder);
    return std::strncmp(path, folder, prefix) == 0 && (path[prefix] == '/' || path[prefix] == '\0');
}

// The bytes that still fit on the disk, for the whole process.
std::atomic<long long>& room() {
    static std::atomic<long long> left = [] {
        const char* text = std::getenv("NORVIX_FULL_DISK_ROOM");
        return text == nullptr ? 0LL : std::atoll(text);
    }();
    return left;
}

// How many of `size` bytes go out, taken from the room; 0 means the disk is full.
size_t fitting(size_t size) {
    long long left = room().load();
    for (;;) {
        const long long taken =
            left < static_cast<long long>(size) ? left : static_cast<long long>(size);
        if (taken <= 0)
            return 0;
        if (room().compare_exchange_weak(left, left - taken))
            return static_cast<size_t>(taken);
    }
}

bool isBelowTheFolder(const char* path) {
    const char* folder = std::getenv("NORVIX_FULL_DISK");
    if (folder == nullptr || *folder == '\0' || path == nullptr)
        return false;
    const size_t prefix = std::strlen(folder);
    return std::strncmp(path, folder, prefix) == 0 && path[prefix] == '/';
}

bool failsSyncAfterCommit() {
    return std::getenv("NORVIX_FAIL_SYNC_AFTER_COMMIT") != nullptr;
}

// A commit was made below the folder; the next sync of a folder there fails.
std::atomic<bool> committed{false};

bool endsWith(const char* text, const char* end) {
    const size_t length = std::strlen(text);
    const size_t tail = std::strlen(end);
    return length >= tail && std::strcmp(text + length - tail, end) == 0;
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int unlink(const char* path) {
    static const auto real = next<int (*)(const char*)>("unlink");
    const int result = real(path);
    if (result == 0 && failsSyncAfterCommit() && isBelowTheFolder(path) &&
        endsWith(path, ".jurnal"))
        committed = true;
    return result;
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0 && failsSyncAfterCommit() && isBelowTheFolder(to) && !endsWith(to, ".jurnal"))
        committed = true;
    return result;
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    struct stat status {};
    if (committed && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && isOnTheFullDisk(fd)) {
        committed = false;
        errno = EIO;
        return -1;
    }
    return real(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (size > 0 && isFull(fd)) {
        size = fitting(size);
        if (size == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (size > 0 && isFull(fd)) {
        size = fitting(size);
        if (size == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (size > 0 && isFull(fd)) {
        size = fitting(size);
        if (size == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, data, size, offset);
}

// Only the first part that fits goes out: a short write, as the kernel gives.
ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (count > 0 && isFull(fd)) {
        const size_t size = fitting(parts[0].iov_len);
        if (size == 0) {
            errno = ENOSPC;
            return -1;
        }
        static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
        return realWrite(fd, parts[0].iov_base, size);
    }
    return real(fd, parts, count);
}
}
