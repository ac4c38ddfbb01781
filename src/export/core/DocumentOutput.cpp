/*
 * Gathers a document's bytes in one buffer and hands them to the file in pieces, or keeps them all
 * there when there is no file name. Text goes through three steps: extend() makes room for the
 * longest possible encoding, encode() writes straight into it, and settle() cuts off the unused
 * end and flushes a full piece. Raw bytes have a known size and need no cutting. Failures leave
 * through fail() as an ExportError, and commit() flushes the rest before the file takes its name.
 */
#include "DocumentOutput.h"

#include "ExportTypes.h"
#include "platform/CodePage.h"
#include "platform/SystemError.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace norvix::exporting {

DocumentOutput::DocumentOutput(const QString& fileName)
    : fileName_(fileName) {
    if (inMemory())
        return;
    file_ = std::make_unique<platform::ReplacingFile>(fileName_);
    if (!file_->open())
        fail(file_->failure());
    // A piece goes out only after the write that reaches pieceSize, so the buffer runs past it;
    // the spare quarter takes that overrun without a new allocation, unless one write is larger.
    pending_.reserve(pieceSize + pieceSize / 4);
}

DocumentOutput::~DocumentOutput() = default;

char* DocumentOutput::extend(qsizetype size) {
    const qsizetype held = pending_.size();
    // At least doubling keeps the copying low when a document in memory grows by many short lines.
    // Growth may move the buffer, so a pointer from an earlier call is no longer valid.
    if (held + size > pending_.capacity())
        pending_.reserve(std::max(2 * pending_.capacity(), held + size));
    pending_.resize(held + size);
    return pending_.data() + held;
}

qsizetype DocumentOutput::mostBytes(qsizetype characters) const {
    // A UTF-16 unit takes at most 3 bytes in UTF-8: a surrogate pair takes 4 for its two units,
    // below the 6 reserved.
    return encoding_ == platform::codepage::TextFileEncoding::Utf8 ? 3 * characters : characters;
}

char* DocumentOutput::encode(QStringView text, char* out) const {
    if (encoding_ == platform::codepage::TextFileEncoding::Utf8)
        return out + platform::codepage::encodeUtf8Into(text, out);
    platform::codepage::encodeInto(text, out);
    return out + text.size();
}

void DocumentOutput::settle(const char* end) {
    pending_.resize(end - pending_.constData());
    if (file_ && pending_.size() >= pieceSize)
        flushPiece();
}

void DocumentOutput::writeLine(QStringView line) {
    char* out = encode(line, extend(mostBytes(line.size()) + 2));
    *out++ = '\r';
    *out++ = '\n';
    settle(out);
}

void DocumentOutput::writeText(QStringView text) {
    settle(encode(text, extend(mostBytes(text.size()))));
}

void DocumentOutput::writeLinesOf(QStringView text) {
    if (text.isEmpty())
        return;
    // At most one more byte for each break, and the CR LF that ends the last line.
    char* out = extend(mostBytes(text.size()) + text.size() + 2);
    const qsizetype size = text.size();
    // The next CR and the next LF, each searched for again only once passed.
    qsizetype nextCr = text.indexOf(u'\r');
    qsizetype nextLf = text.indexOf(u'\n');
    for (qsizetype from = 0; from < size;) {
        const qsizetype lineBreak = nextCr < 0   ? nextLf
                                    : nextLf < 0 ? nextCr
                                                 : std::min(nextCr, nextLf);
        const qsizetype end = lineBreak < 0 ? size : lineBreak;
        out = encode(text.mid(from, end - from), out);
        *out++ = '\r';
        *out++ = '\n';
        if (lineBreak < 0)
            break;
        from = lineBreak + 1;
        if (text[lineBreak] == u'\r' && from < size && text[from] == u'\n')
            ++from;
        // For "a\r\nb" the CR at 1 ends the first line and from moves past the LF to 3; the LF
        // found at 2 now lies behind and must be searched for again, or it would end a line twice.
        if (nextCr >= 0 && nextCr < from)
            nextCr = text.indexOf(u'\r', from);
        if (nextLf >= 0 && nextLf < from)
            nextLf = text.indexOf(u'\n', from);
    }
    settle(out);
}

void DocumentOutput::write(const QByteArray& bytes) {
    write(bytes.constData(), bytes.size());
}

void DocumentOutput::write(const char* data, qsizetype size) {
    if (size <= 0)
        return;
    std::memcpy(extend(size), data, size_t(size));
    if (file_ && pending_.size() >= pieceSize)
        flushPiece();
}

void DocumentOutput::flushPiece() {
    if (file_->file().write(pending_.constData(), pending_.size()) != pending_.size())
        fail(platform::fileErrorText(file_->file()));
    pending_.resize(0); // the memory stays for the next piece
}

void DocumentOutput::overwrite(qint64 position, const char* data, qsizetype size) {
    // Into the file itself, which then holds everything written so far.
    if (file_ && !pending_.isEmpty())
        flushPiece();
    // After the flush the file's position is the document's length. It is restored below, since
    // the next piece is written wherever the position stands.
    const qint64 end = file_ ? file_->file().pos() : pending_.size();
    if (position < 0 || position + size > end)
        fail(QStringLiteral("scriere in afara documentului"));
    if (!file_) {
        std::memcpy(pending_.data() + position, data, size_t(size));
        return;
    }
    QFile& file = file_->file();
    if (!file.seek(position) || file.write(data, size) != size || !file.seek(end))
        fail(platform::fileErrorText(file));
}

void DocumentOutput::commit() {
    if (!file_)
        return;
    if (!pending_.isEmpty())
        flushPiece();
    if (!file_->commit())
        fail(file_->failure());
    // Without the file a second commit() returns at once.
    file_.reset();
}

QByteArray DocumentOutput::bytes() const {
    return inMemory() ? pending_ : QByteArray();
}

void DocumentOutput::fail(const QString& what) const {
    throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                          .arg(QDir::toNativeSeparators(fileName_), what));
}

} // namespace norvix::exporting
