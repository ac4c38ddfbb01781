#pragma once

#include <QString>

#include <optional>

namespace norvix::store {

// The settings file Norvix.ini of the data folder, in the sections-and-keys format of Windows:
// section and key names without regard to letter case, blanks around names and values ignored,
// the file written in the program's code page (or, when it begins with a byte-order mark, in
// the UTF-8 or UTF-16 that the mark names, and written back so). A write rewrites the whole file
// through a temporary one that is synced and renamed into place, so that a crash leaves the old
// content or the new, never a torn file; every other line of the file is kept as it was.
class SettingsFile {
public:
    static inline const QString fileName = QStringLiteral("Norvix.ini");
    static inline const QString counterSection = QStringLiteral("INDEX");

    // `path` names the file; an existing file of that name in another letter case is used.
    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }

    // The empty text when the file, the section or the key is missing. A file that exists but
    // cannot be read throws StoreError: taking it for an empty one would hand out used
    // identifiers again.
    QString read(const QString& section, const QString& key) const;

    // Creates the file, the section and the key as needed. Throws StoreError naming the file.
    void write(const QString& section, const QString& key, const QString& value) const;

    // The counter `key` of section INDEX: gives the value to use now (0 when it is absent or
    // empty, `atLeast` when it is below that) and stores the next one. A stored value that is
    // not a whole number that fits an identifier throws StoreError naming the file and the
    // value, and nothing is changed.
    QString takeCounterValue(const QString& key, std::optional<qint64> atLeast = {}) const;

private:
    QString path_;
};

} // namespace norvix::store
