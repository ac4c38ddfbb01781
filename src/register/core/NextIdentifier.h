#pragma once

#include <QString>

namespace norvix::store {
class DbfFile;
class SettingsFile;
} // namespace norvix::store

// The identifiers handed out to new persons.
namespace norvix::population {

// The value of counter `key` to use now; the one stored in `settings` is advanced before this
// returns. The counter can be behind the table (a settings file restored without it, replaced,
// or unreadable), so the IDOM counter never gives an identifier that a row of `personTable`
// holds, deleted rows included; without a table, the counter alone decides. Throws StoreError
// when the settings file or the table cannot be read, or the stored value is not a whole
// number.
QString nextCounterValue(const store::SettingsFile& settings, const QString& key,
                         const store::DbfFile* personTable);

// The same over the settings file at `settingsPath` and the person table of `dataFolder`, when
// it has one, each opened for the call.
QString nextCounterValue(const QString& settingsPath, const QString& dataFolder,
                         const QString& key);

} // namespace norvix::population
