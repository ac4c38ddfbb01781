#pragma once

#include "platform/SaveFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "platform/CodePage.h"

#include <memory>

namespace norvix::exporting {

// Where a document's bytes go. A file is written under a temporary name beside it and takes
// the file's name only in commit(), once complete: a failure leaves no partial file and an
// earlier file of that name as it was (see platform::ReplacingFile: a symbolic link at the name
// is refused, never written through). Without a file name the bytes are kept in memory
// (the clipboard's text). The bytes reach the file in large pieces, so that a document of many
// short lines costs few writes.
class DocumentOutput {
public:
    explicit DocumentOutput(const QString& fileName);
    ~DocumentOutput(); // without commit(), the temporary is removed

    DocumentOutput(const DocumentOutput&) = delete;
    DocumentOutput& operator=(const DocumentOutput&) = delete;

    const QString& fileName() const { return fileName_; }
    bool inMemory() const { return fileName_.isEmpty(); }

    // The character set of the texts written from here on; Windows-1250 until it is set.
    void setEncoding(platform::codepage::TextFileEncoding encoding) { encoding_ = encoding; }

    // The line in the output's character set, followed by CR LF.
    void writeLine(QStringView line);
    // The text in the same character set, as it stands.
    void writeText(QStringView text);
    // The lines of `text` as splitLines() parts them, each in the same character set and followed
    // by CR LF: every CR LF, CR or LF ends a line, a break at the end adds none, and an empty
    // text writes nothing.
    void writeLinesOf(QStringView text);
    void write(const QByteArray& bytes);
    void write(const char* data, qsizetype size);
    // Puts `size` bytes again at `position`, inside what is already written (a header whose
    // sizes are known only at the end); writing then goes on at the end.
    void overwrite(qint64 position, const char* data, qsizetype size);

    // Throws ExportError naming the file when it cannot be completed.
    void commit();

    // What was written, for an output kept in memory.
    QByteArray bytes() const;

private:
    // The size from which the bytes held go to the file.
    static constexpr qsizetype pieceSize = 256 * 1024;

    // Room for `size` more bytes at the end of what is held; gives where they go.
    char* extend(qsizetype size);
    // The most bytes that `characters` characters take in the output's character set.
    qsizetype mostBytes(qsizetype characters) const;
    // `text` encoded at `out`, which has room for mostBytes(text.size()); gives the end.
    char* encode(QStringView text, char* out) const;
    // Drops what extend() reserved beyond `end`, and passes a full piece on to the file.
    void settle(const char* end);
    void flushPiece();
    [[noreturn]] void fail(const QString& what) const;

    QString fileName_;
    platform::codepage::TextFileEncoding encoding_ =
        platform::codepage::TextFileEncoding::Windows1250;
    std::unique_ptr<platform::ReplacingFile> file_;
    QByteArray pending_; // not yet in the file; the whole document when it is kept in memory
};

} // namespace norvix::exporting
