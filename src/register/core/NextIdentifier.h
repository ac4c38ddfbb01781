#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace norvix::store {
class DbfFile;
class Query;
class SettingsFile;
struct ParameterValue;
} // namespace norvix::store

// The identifiers handed out to new persons.
namespace norvix::registering {

// The value of counter `key` to use now; the one stored in `settings` is advanced before this
// returns. The counter can be behind the table (a settings file restored without it, replaced,
// or unreadable), so the IDOM counter never gives an identifier that a row of `personTable`
// holds, deleted rows included; without a table, the counter alone decides. Throws StoreError
// when the settings file or the table cannot be read, or the stored value is not a whole
// number.
QString nextCounterValue(const store::SettingsFile& settings, const QString& key,
                         const store::DbfFile* personTable);

// The same over the settings file at `settingsPath` and the person table of `dataFolder`, when
// it has one, each opened for the call, the table for writing: no other program adds a person
// meanwhile.
QString nextCounterValue(const QString& settingsPath, const QString& dataFolder,
                         const QString& key);

struct PersonRecord;

// Adds `person` to the person table at `tablePath` through `statement` under the next IDOM of
// the counter in the settings file at `settingsPath`, the counter taken and the row inserted
// under the table's write lock: two programs adding persons at the same moment, on one computer
// or on two, never give one identifier twice. Returns the identifier given.
qlonglong addPerson(store::Query& statement, const QString& settingsPath, const QString& tablePath,
                    PersonRecord person);

// Runs a statement given in lines, with `parameters` keyed by the upper-case name. An INSERT
// into a table that has an IDOM column but names none gets the next identifier, as a person
// added in the register does, from the settings file beside the table; returns it then.
std::optional<qlonglong>
executeGivingIdentifier(const QStringList& lines,
                        const QHash<QString, store::ParameterValue>& parameters);

} // namespace norvix::registering
