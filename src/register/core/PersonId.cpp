/*
 * Parses a trimmed identifier: " 12 " gives 12, while "12.5" and "" give nothing.
 */
#include "register/core/PersonId.h"

namespace norvix::registering {

std::optional<qlonglong> personId(const QString& text) {
    bool whole = false;
    const qlonglong id = text.trimmed().toLongLong(&whole);
    if (!whole)
        return std::nullopt;
    return id;
}

} // namespace norvix::registering
