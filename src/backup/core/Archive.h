#pragma once

#include "platform/ClerkError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QIODevice;

// The backup archive: a 32-bit little-endian FileCount, then per file its NameLength, its name
// in Windows-1250 without folder or terminator, its FileSize and one zlib stream (level 9,
// default window and memory level) of its bytes. Files are compressed and inflated as streams
// through fixed buffers, so a table of any size never sits whole in memory.
namespace norvix::backup {

// A damaged archive, or a file of the save or restore that cannot be read or written.
class ArchiveError : public platform::ClerkError {
public:
    using ClerkError::ClerkError;
};

// What the progress window shows and when the windows may repaint. Every member may be empty.
struct Progress {
    std::function<void(int)> setTop;
    std::function<void(int)> setPosition;
    std::function<void()> pump; // lets pending window events run

    void top(int value) const {
        if (setTop)
            setTop(value);
    }
    void position(int value) const {
        if (setPosition)
            setPosition(value);
    }
    void events() const {
        if (pump)
            pump();
    }
};

struct ArchiveEntry {
    QString name;
    qint64 size = 0;
};

// A name an archive may hold: not empty, not "." or "..", without "/", "\", ":" (so no drive),
// so that nothing is ever written outside the target folder; and a name that Windows can hold,
// so that an archive restores on every system: no device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, with any extension), no blank or full stop at its end, none of <>"|?*,
// no control character (the bytes that Windows-1250 leaves undefined read as such).
bool isPlainFileName(const QString& name);

// The form under which Windows tells names apart: two names of the same form, which differ only
// in letter case, cannot stand in one folder there.
QString nameForm(const QString& name);

// The empty file that holds a staging folder in use: it stands inside the folder, locked, for
// as long as a save or restore uses the folder. It belongs to no archive.
extern const QString stagingLockName;

// Takes a shared lock on the open file, as the data engine's readers do, without waiting; false
// while another program holds it exclusively (the engine while it writes or packs a table).
// The lock goes with the file's closing.
bool lockShared(QFile& file);

// The full paths of the non-empty regular files of `folder` (subfolders left out), in name
// order. Nothing when the folder holds no such file, when one of its files cannot be opened for
// reading or is held exclusively by another program, or when a file's name could not come back
// from an archive under the same name (not a plain name, a letter Windows-1250 cannot hold, or
// two names that differ only in letter case). What is neither a file nor a folder (a symbolic
// link, dangling or not, a device, a pipe) is never followed nor taken: its name goes to
// `skipped`, when given.
std::optional<QStringList> listFiles(const QString& folder, const Progress& progress = {},
                                     QStringList* skipped = nullptr);

// Writes the archive `archivePath` of `files` (full paths, none empty). The archive is built
// under a temporary name in the same folder (see platform::ReplacingFile), and takes its name
// only when complete and synced, replacing any file of that name; a failure leaves no archive
// behind and an earlier one as it was. Throws ArchiveError naming the file that failed.
void writeArchive(const QString& archivePath, const QStringList& files,
                  const Progress& progress = {});

// Reads an archive entry by entry. Every length is checked against what is left of the archive
// before it is used; an archive that is cut, damaged or followed by extra bytes throws
// ArchiveError.
class ArchiveReader {
public:
    explicit ArchiveReader(const QString& archivePath);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    int fileCount() const;

    // The next entry's name and size; nothing once every entry has been read and the archive
    // ends there. The entry before must have been extracted.
    std::optional<ArchiveEntry> next();

    // Inflates the current entry into `out` (null: only checked), failing on bad deflate data,
    // a wrong Adler-32, or a stream that gives fewer or more bytes than the entry's size.
    void extract(QIODevice* out, const Progress& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes every entry of the archive as a new file into `folder` (which should be empty).
// Throws ArchiveError at the first failure; files written until then stay.
void extractArchive(const QString& archivePath, const QString& folder,
                    const Progress& progress = {});

} // namespace norvix::backup
