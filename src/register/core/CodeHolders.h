#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace norvix::registering {

struct CodeHolder {
    std::optional<qlonglong> id; // none for a row without a whole-number IDOM
    QString name;
};

// The persons of the person table at `tablePath` whose personal numeric code is `code`, by
// name, leaving out the person `except` (the one being changed).
QList<CodeHolder> codeHolders(const QString& tablePath, const QString& code,
                              std::optional<qlonglong> except);

} // namespace norvix::registering
