#pragma once

#include <QByteArray>
#include <QString>

namespace norvix::access {

// The longest password the administration window and norvix-cli accept for storing.
inline constexpr int passwordMaxLength = 32;

// The administrator password as it is kept: an Argon2id string (salt and limits inside it),
// never the password itself. The administration window and norvix-cli both go through here.
class PasswordHash {
public:
    // The stored form of a non-empty password. Throws std::runtime_error when the hash cannot
    // be made (the memory it needs is not there).
    static QString make(const QString& password);

    // Whether password is the one whose stored form is stored. A value that is not a hash of
    // ours (empty, damaged, or written by an older encoding) matches nothing.
    static bool verify(const QString& password, const QString& stored);

    // Whether stored has the shape of a value that make() gives.
    static bool isHash(const QString& stored);
};

} // namespace norvix::access
