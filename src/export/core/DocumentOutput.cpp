#include "DocumentOutput.h"

#include "ExportTypes.h"
#include "platform/CodePage.h"

#include <QDir>

namespace norvix::exporting {

DocumentOutput::DocumentOutput(const QString& fileName)
    : fileName_(fileName) {
    if (inMemory()) {
        buffer_.open(QIODevice::WriteOnly);
        device_ = &buffer_;
        return;
    }
    file_ = std::make_unique<QSaveFile>(fileName_);
    if (!file_->open(QIODevice::WriteOnly))
        fail(file_->errorString());
    device_ = file_.get();
}

DocumentOutput::~DocumentOutput() {
    if (file_)
        file_->cancelWriting();
}

void DocumentOutput::writeLine(QStringView line) {
    QByteArray bytes = codepage::encode(line);
    bytes.append("\r\n", 2);
    write(bytes);
}

void DocumentOutput::write(const QByteArray& bytes) {
    write(bytes.constData(), bytes.size());
}

void DocumentOutput::write(const char* data, qsizetype size) {
    if (device_->write(data, size) != size)
        fail(device_->errorString());
}

void DocumentOutput::overwrite(qint64 position, const char* data, qsizetype size) {
    const qint64 end = device_->pos();
    if (position < 0 || position + size > end)
        fail(QStringLiteral("scriere in afara documentului"));
    if (!device_->seek(position) || device_->write(data, size) != size || !device_->seek(end))
        fail(device_->errorString());
}

void DocumentOutput::commit() {
    if (!file_)
        return;
    if (!file_->commit())
        fail(file_->errorString());
    file_.reset();
}

QByteArray DocumentOutput::bytes() const {
    return buffer_.data();
}

void DocumentOutput::fail(const QString& what) const {
    throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                          .arg(QDir::toNativeSeparators(fileName_), what));
}

} // namespace norvix::exporting
