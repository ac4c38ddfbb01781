/*
 * Packs plain files into one archive and reads them back. The archive holds a file count, then for
 * each file the name length, the name in Windows-1250, the size and a zlib stream; numbers are
 * four bytes, lowest first. listFiles picks what can be saved and writeArchive packs it into a new
 * file that replaces the old one at the end. ArchiveReader walks the entries strictly in order,
 * next for a header and extract for its data, and extractArchive drives it into a folder. Damage
 * and failed reads or writes end in an ArchiveError.
 */
#include "backup/core/Archive.h"

#include "platform/CodePage.h"
#include "platform/ParallelDeflate.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"
#include "store/DbfFile.h"
#include "store/DbfTesting.h"
#include "store/FolderReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

#include <array>
#include <climits>
#include <cstring>

namespace norvix::backup {

namespace {

// Size of the read buffer and of the inflate output; it must fit zlib's uInt counters.
constexpr qint64 chunkSize = 256 * 1024;
// Pending events also run within a large file, so that a long table keeps the windows painted.
constexpr qint64 pumpEvery = 8 * 1024 * 1024;
// No file system keeps longer names; a longer NameLength is damage, not a name.
constexpr qint32 maxNameLength = 255;
// NameLength, a one-byte name, FileSize, the zlib header and its Adler-32.
constexpr qint64 minEntrySize = 4 + 1 + 4 + 2 + 4;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Lowest byte first whatever the processor: 258 is stored as 02 01 00 00.
void putInt32(char* to, qint32 value) {
    const auto bits = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// The cast to unsigned char matters where char is signed: a byte above 127 would otherwise spread
// ones over the higher bits. FF FF FF FF gives -1, which the reader's range checks refuse.
qint32 getInt32(const char* from) {
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= quint32(static_cast<unsigned char>(from[i])) << (8 * i);
    return static_cast<qint32>(bits);
}

// Frees zlib's state on every way out, a thrown error included. It cannot be copied, because
// zlib's state points back to the stream it was opened with.
class Inflater {
public:
    Inflater() {
        if (inflateInit(&stream_) != Z_OK)
            throw ArchiveError(QStringLiteral("Nu pot porni decompresia."));
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
};

// Tells the testing hook, when one is set, which kind of change to the disk comes next.
void changing(const char* call) {
    if (store::testing::systemCallHook)
        store::testing::systemCallHook(call);
}

void writeAll(QFile& out, const char* data, qint64 size, const QString& archivePath) {
    changing("write");
    // A partial write, as on a full disk, counts as a failure just like an error.
    if (out.write(data, size) != size)
        throw ArchiveError(QStringLiteral("Nu pot scrie arhiva %1: %2")
                               .arg(native(archivePath), platform::fileErrorText(out)));
}

// Deflated on every core, as one zlib stream that any zlib reads.
void compressFile(QFile& in, qint64 size, QFile& out, const QString& archivePath,
                  const Progress& progress) {
    platform::DeflateIo io;
    io.read = [&](char* into, qint64 length) {
        const qint64 got = in.read(into, length);
        // The size is already in the archive ahead of the data, so a file that has become shorter
        // cannot be packed any more. A negative result is a read error, a smaller one a shortened
        // file.
        if (got != length)
            throw ArchiveError(QStringLiteral("Nu pot citi fisierul %1: %2")
                                   .arg(native(in.fileName()),
                                        got < 0 ? platform::fileErrorText(in)
                                                : QStringLiteral("s-a scurtat in timpul citirii")));
    };
    io.write = [&](const char* bytes, qint64 length) {
        writeAll(out, bytes, length, archivePath);
    };
    io.between = [&] {
        progress.events();
    };
    // Turns the compressor's error into the type that callers of this module catch.
    try {
        platform::deflateParallel(size, io);
    } catch (const platform::DeflateError& error) {
        throw ArchiveError(error.message());
    }
}

} // namespace

// listFiles leaves a file of this name out, and the reader refuses an entry that bears it.
const QString stagingLockName = QStringLiteral(".folosit");

// Does not wait: it fails at once while another holder has the file locked exclusively, and
// several shared locks can stand together. The lock lasts until the file is closed. Where flock is
// not available the answer is true.
bool lockShared(QFile& file) {
#ifdef Q_OS_UNIX
    return ::flock(file.handle(), LOCK_SH | LOCK_NB) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

namespace {

// Looks at the base name alone, in capitals: "nul.txt" and "com1 .dbf" are devices, "null.txt" is
// not.
bool isDeviceName(const QString& name) {
    // Windows takes the part before the first full stop, blanks at its end left out.
    QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),
                                     QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (devices.contains(base))
        return true;
    // The length is tested first, so that base[3] exists. COM1 and LPT9 match, COM0 and COM10 do
    // not.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

} // namespace

// Applies the Windows rules on every platform, so that a name Windows refuses does not get into an
// archive made elsewhere. It also keeps out separators and "..", so an accepted name cannot lead
// out of the target folder.
bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    static const QString forbidden = QStringLiteral("/\\:<>\"|?*");
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        // Refuses the control characters, both those below the blank and the range 0x7F to 0x9F.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || forbidden.contains(c))
            return false;
    }
    // Windows drops a blank or full stop at the end, and the file would land under another name.
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return false;
    return !isDeviceName(name);
}

// The key for comparing names without regard to case: "Date.dbf" and "DATE.DBF" give the same one
// and could not stand side by side on a file system that ignores case.
QString nameForm(const QString& name) {
    return name.toCaseFolded();
}

namespace {

// A name that an archive gives back unchanged: plain, and held by Windows-1250 letter for
// letter. Ș and ț (comma below) are written as Ş and ţ and would come back under another name.
bool comesBackUnchanged(const QString& name) {
    return isPlainFileName(name) &&
           platform::codepage::decode(platform::codepage::encode(name)) == name;
}

} // namespace

// All or nothing: one file that cannot be opened, locked or named in an archive makes the whole
// result empty, so a save does not go ahead with part of the data. A missing folder and a folder
// with nothing to save give the same result.
std::optional<QStringList> listFiles(const QString& folder, const Progress& progress,
                                     QStringList* skipped) {
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    // Hidden and System bring in entries that a plain listing hides, such as pipes and broken
    // links, so that they can be reported as skipped.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    QStringList files;
    QSet<QString> forms;
    for (const QFileInfo& entry : entries) {
        // A table's journal or a pack's new file belongs to a write under way or cut short, a
        // restore's mark to a restore.
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile())) {
            // Links are reported and not followed; isFile() and isDir() alone would answer for the
            // target.
            if (skipped != nullptr)
                skipped->append(entry.fileName());
            continue;
        }
        // These are passed over without a report, unlike the entries above.
        if (entry.isDir() || store::DbfFile::isWorkFile(entry.fileName()) ||
            store::isReplacementFile(entry.fileName()) || entry.fileName() == stagingLockName ||
            platform::isLeftoverName(entry.fileName()))
            continue;
        // Read only: a folder that may not be written (a read-only disk, an account with the
        // right to read only) is saved all the same.
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly) || !lockShared(file))
            return std::nullopt;
        const QString name = entry.fileName();
        // The second test catches two files whose names differ in case alone, which writeArchive
        // would refuse as well.
        if (!comesBackUnchanged(name) || forms.contains(nameForm(name)))
            return std::nullopt;
        forms.insert(nameForm(name));
        // An empty file is checked like the others but not listed, since an archive entry needs a
        // size of at least 1.
        if (entry.isFile() && file.size() > 0)
            files << dir.filePath(name);
        // Closing gives the shared lock back before the next file is opened.
        file.close();
        progress.events();
    }
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

// Everything goes into a replacement file, and the name changes hands in commit(). An error thrown
// before that leaves the earlier archive as it was.
void writeArchive(const QString& archivePath, const QStringList& files, const Progress& progress) {
    platform::ReplacingFile archive(archivePath);
    changing("create");
    if (!archive.open())
        throw ArchiveError(QStringLiteral("Nu pot crea arhiva %1: %2")
                               .arg(native(archivePath), archive.failure()));
    QFile& out = archive.file();
    if (files.size() > INT_MAX)
        throw ArchiveError(
            QStringLiteral("Prea multe fisiere pentru arhiva %1.").arg(native(archivePath)));
    const int count = static_cast<int>(files.size());
    // Maps each folded name to its full path, so that the message can name both files. The whole
    // list is checked before the first byte is written.
    QHash<QString, QString> forms;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        const QString other = forms.value(nameForm(name));
        if (!other.isEmpty())
            throw ArchiveError(QStringLiteral("Fisierele %1 si %2 nu pot sta in aceeasi arhiva: "
                                              "numele lor difera doar prin litere mari si mici.")
                                   .arg(native(other), native(file)));
        forms.insert(nameForm(name), file);
    }
    progress.top(count);
    char field[4];
    putInt32(field, count);
    writeAll(out, field, 4, archivePath);

    for (int i = 0; i < count; ++i) {
        QFile in(files[i]);
        if (!in.open(QIODevice::ReadOnly))
            throw ArchiveError(QStringLiteral("Nu pot deschide fisierul %1: %2")
                                   .arg(native(files[i]), platform::fileErrorText(in)));
        // Counts the files already finished, from 0 to count - 1.
        progress.position(i);
        progress.events();

        const QString name = QFileInfo(files[i]).fileName();
        if (!comesBackUnchanged(name))
            throw ArchiveError(
                QStringLiteral("Numele fisierului %1 nu poate fi arhivat.").arg(native(files[i])));
        const QByteArray encoded = platform::codepage::encode(name);
        // Taken once from the open file, then used for the header and for the compressor alike.
        // The field is a signed four-byte number, hence the limit of 2147483647.
        const qint64 size = in.size();
        if (size < 1 || size > INT_MAX)
            throw ArchiveError(QStringLiteral("Fisierul %1 nu poate fi arhivat: are %2 octeti.")
                                   .arg(native(files[i]), QString::number(size)));
        // Counts encoded bytes. For "A.DBF" with 300 bytes the header is 05 00 00 00, 41 2E 44 42
        // 46, 2C 01 00 00, and the stream follows.
        putInt32(field, static_cast<qint32>(encoded.size()));
        writeAll(out, field, 4, archivePath);
        writeAll(out, encoded.constData(), encoded.size(), archivePath);
        putInt32(field, static_cast<qint32>(size));
        writeAll(out, field, 4, archivePath);

        // The compressed length is not stored; the stream marks its own end, and the next header
        // begins right after it.
        compressFile(in, size, out, archivePath, progress);
        progress.events();
    }
    changing("rename");
    if (!archive.commit())
        throw ArchiveError(QStringLiteral("Nu pot scrie arhiva %1: %2")
                               .arg(native(archivePath), archive.failure()));
}

// The parser's state. The bytes from bufferStart to bufferEnd are read but not yet used, and taken
// counts those used, so the two must move together; the file itself stands at taken plus the
// unused rest.
struct ArchiveReader::Impl {
    QString path;
    QFile file;
    qint64 fileSize = 0;
    qint64 taken = 0; // bytes of the archive consumed by the parser
    std::unique_ptr<char[]> buffer{new char[chunkSize]};
    qint64 bufferStart = 0; // parser position within the buffer
    qint64 bufferEnd = 0;
    int count = 0;
    int index = 0; // entries whose header has been read
    qint64 entrySize = 0;
    bool pending = false;          // a header read, its data not yet
    QHash<QString, QString> names; // by nameForm
    QString current;               // the entry's name, once read

    qint64 left() const { return fileSize - taken; }

    // Before the first header the message speaks of the archive as a whole, later of the entry by
    // number, and by name once that is known.
    [[noreturn]] void fail(const QString& why) const {
        if (index == 0)
            throw ArchiveError(
                QStringLiteral("Arhiva %1 este deteriorata: %2").arg(native(path), why));
        // The three-argument form fills the places in one pass, so a name that contains "%1" is
        // not taken for a place to fill.
        const QString entry =
            current.isEmpty() ? QStringLiteral("fisierul %1 din %2").arg(index).arg(count)
                              : QStringLiteral("fisierul %1 din %2, %3")
                                    .arg(QString::number(index), QString::number(count), current);
        throw ArchiveError(
            QStringLiteral("Arhiva %1 este deteriorata (%2): %3").arg(native(path), entry, why));
    }

    // Refills the buffer when the parser has used it all; false at the end of the archive.
    bool fill() {
        if (bufferStart < bufferEnd)
            return true;
        if (left() <= 0)
            return false;
        // The buffer is empty here, so the file stands exactly at taken and left() is what remains
        // to be read.
        const qint64 got = file.read(buffer.get(), qMin(chunkSize, left()));
        if (got <= 0)
            fail(QStringLiteral("nu pot citi: %1").arg(platform::fileErrorText(file)));
        bufferStart = 0;
        bufferEnd = got;
        return true;
    }

    // Copies a field even when it crosses the end of the buffer: with one byte left of a number,
    // it copies one, refills and copies three. The size is checked up front, so a field that is
    // too long fails before anything is copied.
    void take(char* to, qint64 size, const char* field) {
        if (size > left())
            fail(QStringLiteral("%1 trece de sfarsitul arhivei").arg(QLatin1String(field)));
        while (size > 0) {
            if (!fill())
                fail(QStringLiteral("%1 trece de sfarsitul arhivei").arg(QLatin1String(field)));
            const qint64 part = qMin(size, bufferEnd - bufferStart);
            std::memcpy(to, buffer.get() + bufferStart, static_cast<size_t>(part));
            to += part;
            size -= part;
            bufferStart += part;
            taken += part;
        }
    }

    qint32 takeInt32(const char* field) {
        char bytes[4];
        take(bytes, 4, field);
        return getInt32(bytes);
    }
};

ArchiveReader::ArchiveReader(const QString& archivePath)
    : d(std::make_unique<Impl>()) {
    d->path = archivePath;
    d->file.setFileName(archivePath);
    if (!d->file.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("Nu pot deschide arhiva %1: %2")
                               .arg(native(archivePath), platform::fileErrorText(d->file)));
    d->fileSize = d->file.size();
    const qint32 count = d->takeInt32("numarul de fisiere");
    if (count <= 0)
        d->fail(QStringLiteral("numarul de fisiere este %1").arg(count));
    // An entry takes at least 15 bytes, so 150 remaining bytes hold 10 files at the most. A
    // damaged count is refused here, before it reaches the progress bar or a loop.
    if (count > d->left() / minEntrySize)
        d->fail(QStringLiteral("numarul de fisiere (%1) trece de sfarsitul arhivei").arg(count));
    d->count = count;
}

// Defined here, where Impl is complete, as the owning pointer needs in order to delete it.
ArchiveReader::~ArchiveReader() = default;

int ArchiveReader::fileCount() const {
    return d->count;
}

// Reads one header and leaves the parser at the start of its data. The empty result comes after
// the last entry, provided the archive ends there too.
std::optional<ArchiveEntry> ArchiveReader::next() {
    // Data the caller did not ask for must still be inflated, since its compressed length is not
    // known. This also checks it.
    if (d->pending)
        extract(nullptr);
    if (d->index == d->count) {
        if (d->left() > 0)
            d->fail(QStringLiteral("%1 octeti in plus dupa ultimul fisier").arg(d->left()));
        return std::nullopt;
    }
    // Raised before the header is read, and the old name cleared, so that an error names this
    // entry and not the one before.
    ++d->index;
    d->current.clear();
    const qint32 nameLength = d->takeInt32("lungimea numelui");
    if (nameLength <= 0 || nameLength > maxNameLength)
        d->fail(QStringLiteral("lungimea numelui este %1").arg(nameLength));
    if (nameLength > d->left())
        d->fail(QStringLiteral("numele trece de sfarsitul arhivei"));
    // The range check above ensures that the name fits.
    std::array<char, maxNameLength> bytes{};
    d->take(bytes.data(), nameLength, "numele");
    const QString name = platform::codepage::decode(QByteArrayView(bytes.data(), nameLength));
    if (!isPlainFileName(name))
        d->fail(QStringLiteral("numele \"%1\" nu este un nume de fisier").arg(name));
    // What a restore could not put in place is refused here, so that a check of the archive
    // finds it too.
    if (store::isReplacementName(name) || name.compare(stagingLockName, Qt::CaseInsensitive) == 0)
        d->fail(QStringLiteral("numele \"%1\" este rezervat programului").arg(name));
    // The limit is in bytes of the local encoding: 200 letters ă take 200 bytes in the archive but
    // 400 in UTF-8.
    if (QFile::encodeName(name).size() > maxNameLength)
        d->fail(QStringLiteral("numele \"%1\" este prea lung pentru un fisier").arg(name));
    // Empty means not seen, which is unambiguous because an empty name has been refused above. An
    // equal name is a repeat, another one differs in case.
    const QString seen = d->names.value(nameForm(name));
    if (seen == name)
        d->fail(QStringLiteral("numele \"%1\" apare de doua ori").arg(name));
    if (!seen.isEmpty())
        d->fail(QStringLiteral("numele \"%1\" si \"%2\" difera doar prin litere mari si mici")
                    .arg(seen, name));
    d->names.insert(nameForm(name), name);
    d->current = name;
    const qint32 size = d->takeInt32("marimea fisierului");
    if (size <= 0)
        d->fail(QStringLiteral("marimea fisierului %1 este %2").arg(name, QString::number(size)));
    d->entrySize = size;
    d->pending = true;
    return ArchiveEntry{name, size};
}

// Inflates the current entry into out, or just checks it when out is null. Without a header
// waiting it does nothing. After an error the reader stands in the middle of a stream and cannot
// go on to the next entry.
void ArchiveReader::extract(QIODevice* out, const Progress& progress) {
    if (!d->pending)
        return;
    d->pending = false;
    Inflater inflater;
    std::unique_ptr<char[]> output(new char[chunkSize]);
    qint64 written = 0;
    qint64 sincePump = 0;
    for (;;) {
        // The result is not needed: at the end of the archive zlib gets no input but may still
        // hand out data it holds, and a stream cut short is recognised below.
        d->fill();
        const auto available = static_cast<uInt>(d->bufferEnd - d->bufferStart);
        inflater->next_in = reinterpret_cast<Bytef*>(d->buffer.get() + d->bufferStart);
        inflater->avail_in = available;
        inflater->next_out = reinterpret_cast<Bytef*>(output.get());
        inflater->avail_out = static_cast<uInt>(chunkSize);
        const int result = inflate(inflater.get(), Z_NO_FLUSH);
        // Only what zlib used is counted. Bytes after the end of the stream stay in the buffer for
        // the next header.
        const qint64 used = available - inflater->avail_in;
        d->bufferStart += used;
        d->taken += used;
        const qint64 produced = chunkSize - inflater->avail_out;
        // Tested before writing, so out receives no more than the header promised, however far the
        // stream would expand.
        if (produced > d->entrySize - written)
            d->fail(QStringLiteral("datele dau mai mult de %1 octeti").arg(d->entrySize));
        if (out != nullptr && produced > 0 && out->write(output.get(), produced) != produced) {
            const auto* file = qobject_cast<QFileDevice*>(out);
            throw ArchiveError(QStringLiteral("Nu pot scrie fisierul %1: %2")
                                   .arg(file ? native(file->fileName()) : QString(),
                                        platform::errorText(out->errorString())));
        }
        written += produced;
        sincePump += produced;
        if (sincePump >= pumpEvery) {
            sincePump = 0;
            progress.events();
        }
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only says that no progress was possible, which is final once the archive has
        // no bytes left. Otherwise the loop goes round again with a fresh buffer.
        if (result == Z_BUF_ERROR && d->left() == 0 && d->bufferStart == d->bufferEnd)
            d->fail(QStringLiteral("datele se termina inainte de sfarsitul fluxului"));
        if (result != Z_OK && result != Z_BUF_ERROR)
            d->fail(QStringLiteral("date comprimate gresite (%1)")
                        .arg(QString::fromLatin1(inflater->msg ? inflater->msg : "zlib")));
    }
    // Too much data was caught in the loop, so a difference here means too little.
    if (written != d->entrySize)
        d->fail(QStringLiteral("datele dau %1 octeti in loc de %2").arg(written).arg(d->entrySize));
}

// The folder must exist and hold none of the archived names. When an error is thrown the files
// written so far stay, and removing them is up to the caller.
void extractArchive(const QString& archivePath, const QString& folder, const Progress& progress) {
    ArchiveReader reader(archivePath);
    progress.top(reader.fileCount());
    const QDir target(folder);
    for (int k = 1; k <= reader.fileCount(); ++k) {
        progress.position(k);
        progress.events();
        // Has a value on each pass, because the loop runs exactly fileCount() times and each pass
        // takes one entry.
        const std::optional<ArchiveEntry> entry = reader.next();
        QFile out(target.filePath(entry->name));
        // NewOnly makes an existing file an error instead of overwriting it.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ArchiveError(QStringLiteral("Nu pot crea fisierul %1: %2")
                                   .arg(native(out.fileName()), platform::fileErrorText(out)));
        reader.extract(&out, progress);
        // QFile buffers its writes, so a full disk may show up only now; close() returns no result
        // that would tell.
        if (!out.flush())
            throw ArchiveError(QStringLiteral("Nu pot scrie fisierul %1: %2")
                                   .arg(native(out.fileName()), platform::fileErrorText(out)));
        out.close();
    }
    // One more call after the last entry refuses an archive with bytes left over.
    reader.next();
}

} // namespace norvix::backup
