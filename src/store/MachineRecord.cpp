/*
 * Reads and writes named text values in the registry, making a new Registry object for each call,
 * so no state is shared between calls.
 */
#include "MachineRecord.h"

#include "platform/Registry.h"

namespace norvix::store::machinerecord {

namespace {

platform::Registry record() {
    return platform::Registry(QStringLiteral("Korvane"), QStringLiteral("30"));
}

} // namespace

QString read(const QString& name) {
    return record().readString(name);
}

void write(const QString& name, const QString& value) {
    record().writeString(name, value);
}

} // namespace norvix::store::machinerecord
