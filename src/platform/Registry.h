#pragma once

#include <QString>

#include <stdexcept>

namespace norvix::platform {

// A registry key that cannot be read or written. The message names the value and the key.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// One key of the machine's registry holding string values. On Windows the key
// Software\<company>\<key> of the machine-wide hive; elsewhere, where there is no registry, the
// INI file <user configuration folder>/<company>/<key>.ini.
class Registry {
public:
    Registry(QString company, QString key);

    // The empty text for a value or key that does not exist. A key that exists but cannot be
    // read, or a value that is not a text, throws: it is not taken for an empty value.
    QString readString(const QString& name) const;

    // Creates the key when it is missing. Throws when the value cannot be written.
    void writeString(const QString& name, const QString& value) const;

    // Where the values live, as a person would look for them: the key or the file.
    QString location() const;

private:
    QString company_;
    QString key_;
};

} // namespace norvix::platform
