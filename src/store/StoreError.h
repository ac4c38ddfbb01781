#pragma once

#include <QString>

#include <exception>

namespace norvix::store {

// Every failure of the data engine: a message for the clerk that names the file and, for a
// statement, what is wrong and where.
class StoreError : public std::exception {
public:
    explicit StoreError(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A table that another program holds (open exclusively, or open at all when this one must write
// it): the one failure that may pass by itself.
class TableHeldError : public StoreError {
public:
    using StoreError::StoreError;
};

} // namespace norvix::store
