/*
 * Hands out identifiers for new persons and inserts rows under them. The paths that insert open
 * the person table for writing first, then take the counter, then insert through that same open
 * table. This order keeps another program from adding a row between the choice of a number and its
 * use. The counter has already advanced when the insert runs, so a failed insert leaves its number
 * unused.
 */
#include "NextIdentifier.h"

#include "PersonId.h"
#include "PersonRecord.h"
#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/SettingsFile.h"
#include "store/SqlParser.h"
#include "store/StatementExecutor.h"
#include "store/StoreError.h"

#include <QFileInfo>

#include <optional>

namespace norvix::registering {

QString nextCounterValue(const store::SettingsFile& settings, const QString& key,
                         const store::DbfFile* personTable) {
    std::optional<qint64> atLeast;
    if (personTable != nullptr && key.compare(QLatin1String("IDOM"), Qt::CaseInsensitive) == 0) {
        // With 41 as the highest identifier in the table, the counter is asked for at least 42. An
        // empty result sets no lower bound, and other keys ignore the table.
        if (const auto highest = store::persontable::highestIdentifier(*personTable))
            atLeast = *highest + 1;
    }
    return settings.takeCounterValue(key, atLeast);
}

QString nextCounterValue(const QString& settingsPath, const QString& dataFolder,
                         const QString& key) {
    const store::SettingsFile settings(settingsPath);
    // Declared at this level so that the table stays open until the counter has been taken; it
    // remains empty for other keys or when the folder has no person table.
    std::optional<store::DbfFile> table;
    if (key.compare(QLatin1String("IDOM"), Qt::CaseInsensitive) == 0 &&
        store::persontable::exists(dataFolder))
        table.emplace(store::DbfFile::open(store::persontable::path(dataFolder),
                                           store::DbfFile::Access::Write));
    return nextCounterValue(settings, key, table ? &*table : nullptr);
}

namespace {

const QString identifierKey = QStringLiteral("IDOM");

// The counter's text as an identifier; the counter only ever holds whole numbers that fit.
qlonglong identifierOf(const QString& counter) {
    // Stops a damaged counter here with an error, before any row is written under it.
    const std::optional<qlonglong> id = personId(counter);
    if (!id)
        throw store::StoreError(
            QStringLiteral("Contorul IDOM din Norvix.ini nu este un numar intreg: \"%1\".")
                .arg(counter));
    return *id;
}

} // namespace

qlonglong addPerson(store::Query& statement, const QString& settingsPath, const QString& tablePath,
                    PersonRecord person) {
    store::DbfFile table = store::DbfFile::open(tablePath, store::DbfFile::Access::Write);
    // `person` is a copy, so the caller's record does not receive the identifier; it must use the
    // returned one.
    person.id =
        identifierOf(nextCounterValue(store::SettingsFile(settingsPath), identifierKey, &table));
    prepareInsert(statement, tablePath, person);
    statement.execute(table);
    return person.id;
}

std::optional<qlonglong>
executeGivingIdentifier(const QStringList& lines,
                        const QHash<QString, store::ParameterValue>& parameters) {
    store::sql::Statement statement = store::sql::parse(lines, true);
    const auto namesIdentifier = [&] {
        for (const store::sql::Assignment& a : statement.assignments)
            if (a.column.compare(identifierKey, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Statements that need no identifier run as they are, without the table being opened here. The
    // name is compared without case, so an INSERT naming "idom" keeps its own value.
    if (statement.kind != store::sql::Statement::Kind::Insert || namesIdentifier()) {
        store::statement::execute(statement, parameters);
        return std::nullopt;
    }
    const QString tablePath = store::statement::existingTable(statement.table);
    store::DbfFile table = store::DbfFile::open(tablePath, store::DbfFile::Access::Write);
    if (table.fieldIndex(identifierKey) < 0) {
        // Passes on the table already open for writing instead of having the statement open it
        // again.
        store::statement::execute(statement, parameters, table);
        return std::nullopt;
    }
    const QString settingsPath =
        QFileInfo(tablePath).absolutePath() + QLatin1Char('/') + store::SettingsFile::fileName;
    const qlonglong id =
        identifierOf(nextCounterValue(store::SettingsFile(settingsPath), identifierKey, &table));
    store::sql::Assignment given;
    given.column = identifierKey;
    given.value.kind = store::sql::Value::Kind::Number;
    // A double holds whole numbers exactly up to 2^53, so identifiers up to there pass through
    // unchanged.
    given.value.number = double(id);
    statement.assignments.append(given);
    store::statement::execute(statement, parameters, table);
    return id;
}

} // namespace norvix::registering
