#include "NextIdentifier.h"

#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/SettingsFile.h"

#include <optional>

namespace norvix::population {

QString nextCounterValue(const store::SettingsFile& settings, const QString& key,
                         const store::DbfFile* personTable) {
    std::optional<qint64> atLeast;
    if (personTable != nullptr && key.compare(QLatin1String("IDOM"), Qt::CaseInsensitive) == 0) {
        if (const auto highest = store::persontable::highestIdentifier(*personTable))
            atLeast = *highest + 1;
    }
    return settings.takeCounterValue(key, atLeast);
}

QString nextCounterValue(const QString& settingsPath, const QString& dataFolder,
                         const QString& key) {
    const store::SettingsFile settings(settingsPath);
    std::optional<store::DbfFile> table;
    if (key.compare(QLatin1String("IDOM"), Qt::CaseInsensitive) == 0 &&
        store::persontable::exists(dataFolder))
        table.emplace(store::DbfFile::open(store::persontable::path(dataFolder),
                                           store::DbfFile::Access::Shared));
    return nextCounterValue(settings, key, table ? &*table : nullptr);
}

} // namespace norvix::population
