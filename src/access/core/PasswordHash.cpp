/*
 * Turns a password into a storable Argon2id string and checks a text against one, both through
 * libsodium. make and verify first see that the library is initialised and hold the password's
 * UTF-8 bytes in a SecretBytes for the length of the call.
 */
#include "PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace norvix::access {

namespace {

void ensureSodium() {
    // The static is set once, even with several threads calling; sodium_init gives a negative
    // number only on failure, and 1 if it had already run.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("Biblioteca de criptare nu poate fi initializata.");
}

// The UTF-8 bytes of a password, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text)
        : bytes_(text.toUtf8()) {}
    // data() would detach from a shared buffer and wipe a copy; with copying deleted below, the
    // bytes wiped are the object's own.
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

const char argon2idPrefix[] = "$argon2id$";

} // namespace

QString PasswordHash::make(const QString& password) {
    ensureSodium();
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Nu este destula memorie pentru codarea parolei.");
    return QString::fromLatin1(out);
}

// crypto_pwhash_STRBYTES counts the closing zero, so a genuine string is strictly shorter.
bool PasswordHash::isHash(const QString& stored) {
    return stored.startsWith(QLatin1String(argon2idPrefix)) &&
           stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES);
}

bool PasswordHash::verify(const QString& password, const QString& stored) {
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const SecretBytes secret(password);
    // The salt and limits are read from the hash string itself, so strings made with other limits
    // still verify. Zero means a match.
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

} // namespace norvix::access
