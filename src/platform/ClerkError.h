#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace norvix::platform {

// A failure that the clerk is told about in the program's words: the engine's, the archive's
// and the export's errors derive from it, so that whoever shows an error catches this one.
class ClerkError : public std::exception {
public:
    explicit ClerkError(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace norvix::platform
