#pragma once

#include <QString>

#include <optional>

namespace norvix::registering {

// The identifier by which every statement addresses a person, read from the text of its IDOM:
// a whole number, or nothing for a blank or fractional value (a row another program wrote), so
// that such a row is never taken for the person whose identifier is 0.
std::optional<qlonglong> personId(const QString& text);

} // namespace norvix::registering
